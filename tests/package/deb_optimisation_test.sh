#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The optimisation of the Debian package's build follows DEB_BUILD_OPTIONS:
# the program is configured as debhelper configures it, with the compiler
# flags of dpkg-buildflags and the CMake options of debian/rules (both as
# debian/rules has them for the options given), and the compile commands
# that ninja would run for the program are read. With noopt every one
# compiles at -O0 alone, without link-time optimisation; without it, every
# one at -Os after dpkg-buildflags' -O2 (the last -O counts), and for
# link-time optimisation.
#   tests/package/deb_optimisation_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")

for tool in dpkg-buildflags cmake ninja make; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done

# DEB_BUILD_OPTIONS | the -O options of every compile, in their order |
# link-time optimisation (-flto) or not
cases=(
  "nocheck| -O2 -Os|lto"
  "nocheck noopt| -O0|no lto"
  "noopt nocheck parallel=2| -O0|no lto"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r options expected lto <<<"$entry"
  build=$work/build-${options// /-}
  # debian/rules' recipes see its exported DEB_BUILD_MAINT_OPTIONS.
  mapfile -t settings < <(DEB_BUILD_OPTIONS=$options make -s -f debian/rules \
    --eval 'vorka-print-settings: ; @echo "$(vorka_cmake_options)"; dpkg-buildflags --get CXXFLAGS' \
    vorka-print-settings)
  read -r -a cmake_options <<<"${settings[0]:-}"
  if [ "${#cmake_options[@]}" -eq 0 ] || [ -z "${settings[1]:-}" ]; then
    fail "DEB_BUILD_OPTIONS='$options': no CMake options or compiler flags from debian/rules"
    continue
  fi
  if ! CXXFLAGS=${settings[1]} timeout 300 cmake -S "$source_dir" -B "$build" -G Ninja \
      -DCMAKE_BUILD_TYPE=None "${cmake_options[@]}" >"$work/configure.log" 2>&1; then
    cat "$work/configure.log"
    fail "DEB_BUILD_OPTIONS='$options': cmake ${cmake_options[*]}"
    continue
  fi
  # Each compile of the program: its source file, its -O options in the
  # order the compiler reads them (the last one counts), and whether it
  # compiles for link-time optimisation.
  timeout 60 ninja -C "$build" -t commands vorka |
    awk '/ -c / { levels = ""; lto = "no lto"
                  for (i = 1; i <= NF; i++) {
                    if ($i ~ /^-O/) levels = levels " " $i
                    if ($i ~ /^-flto/) lto = "lto"
                  }
                  for (i = 2; i <= NF; i++) if ($(i - 1) == "-c") source = $i
                  print source ":" levels ":" lto }' >"$work/levels"
  compiles=$(wc -l <"$work/levels")
  if [ "$compiles" -lt 10 ]; then
    fail "DEB_BUILD_OPTIONS='$options': only $compiles compile commands for the program"
    continue
  fi
  before=$failures
  while IFS=: read -r source levels compiled_lto; do
    [ "$levels:$compiled_lto" = "$expected:$lto" ] ||
      fail "DEB_BUILD_OPTIONS='$options': ${source#"$source_dir"/} compiles with$levels and $compiled_lto, not with$expected and $lto"
  done <"$work/levels"
  [ "$failures" -eq "$before" ] &&
    ok "DEB_BUILD_OPTIONS='$options': $compiles compiles, each with$expected and $lto"
  rm -rf "$build"
done
check_end
