#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The optimisation of the Debian package's build follows DEB_BUILD_OPTIONS:
# the program is configured as debhelper configures it, with the compiler
# flags of dpkg-buildflags and the CMake options of debian/rules (both as
# debian/rules has them for the options given), and the compile commands
# that ninja would run for the program are read. With noopt every one
# compiles at -O0 alone; without it, the files that are optimised for size
# get -Os after dpkg-buildflags' -O2, and the others -O2.
#   tests/package/deb_optimisation_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")

for tool in dpkg-buildflags cmake ninja make; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done

# DEB_BUILD_OPTIONS | the optimisation: -O0 for every compile, or "size"
# for -O2 with -Os on the size-optimised files
cases=(
  "nocheck|size"
  "nocheck noopt|-O0"
  "noopt nocheck parallel=2|-O0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r options expected <<<"$entry"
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
  # Each compile of the program: its source file, then its -O options in
  # the order the compiler reads them (the last one counts).
  timeout 60 ninja -C "$build" -t commands vorka |
    awk '/ -c / { levels = ""; for (i = 1; i <= NF; i++) if ($i ~ /^-O/) levels = levels " " $i
                  for (i = 2; i <= NF; i++) if ($(i - 1) == "-c") source = $i
                  print source ":" levels }' >"$work/levels"
  compiles=$(wc -l <"$work/levels")
  if [ "$compiles" -lt 10 ]; then
    fail "DEB_BUILD_OPTIONS='$options': only $compiles compile commands for the program"
    continue
  fi
  before=$failures
  while IFS=: read -r source levels; do
    if [ "$expected" = -O0 ]; then
      [ "$levels" = " -O0" ] || fail "DEB_BUILD_OPTIONS='$options': ${source#"$source_dir"/} compiles with$levels"
    else
      case $levels in
        " -O2" | " -O2 -Os") ;;
        *) fail "DEB_BUILD_OPTIONS='$options': ${source#"$source_dir"/} compiles with$levels" ;;
      esac
    fi
  done <"$work/levels"
  if [ "$expected" = size ] && ! grep -q ' -O2 -Os$' "$work/levels"; then
    fail "DEB_BUILD_OPTIONS='$options': no file optimised for size"
  fi
  [ "$failures" -eq "$before" ] &&
    ok "DEB_BUILD_OPTIONS='$options': $compiles compiles, $(sort -u -t: -k2 "$work/levels" | cut -d: -f2 | paste -sd/)"
  rm -rf "$build"
done
check_end
