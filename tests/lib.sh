# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Shared by the shell checks under tests/ (sourced): the source tree in
# $source_dir, a scratch folder in $work (the evidence folder that
# tests/run_check.sh gives, or one of its own), ok/fail lines, and
# check_end, which exits 1 when anything failed. A check goes on after a
# failure, so that one run shows every fault.
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
failures=0
if [ -n "${VORKA_EVIDENCE:-}" ]; then
  work=$VORKA_EVIDENCE
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/vorka-check-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
cd "$source_dir" || exit 1

ok() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() {
  echo "SKIP: $*"
  exit 125
}
check_end() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  exit 0
}
# The version, from the project's own line.
vorka_version() { sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt"; }

# check_silent_runs PROGRAM WHERE: runs the program with standard output and
# error both files, so it has no terminal to draw on: the files must stay
# empty, and the exit status (the value's low 8 bits) is all that comes out.
check_silent_runs() {
  local program=$1 where=$2 status case arguments expected before=$failures
  local -a cases=("/h ff:255" "-5:251" "/b 101010:42" "/?:0" "/b:0")
  for case in "${cases[@]}"; do
    arguments=${case%:*}
    expected=${case##*:}
    status=0
    # shellcheck disable=SC2086
    timeout 60 "$program" $arguments >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" != "$expected" ]; then
      fail "$where: vorka $arguments exited $status, not $expected"
    elif [ -s "$work/out" ] || [ -s "$work/err" ]; then
      fail "$where: vorka $arguments wrote to a file:"$'\n'"$(cat "$work/out" "$work/err")"
    fi
  done
  [ "$failures" -eq "$before" ] && ok "$where: runs without a terminal give their exit status and write nothing"
}

# dpkg_without_gtest FOLDER: a dpkg database that knows of no GoogleTest,
# FOLDER/admindir, and a configuration, FOLDER/config, that points
# dpkg-buildpackage's check of the build dependencies at it (with
# XDG_CONFIG_HOME=FOLDER/config).
dpkg_without_gtest() {
  mkdir -p "$1/admindir" "$1/config/dpkg"
  awk -v RS= -v ORS='\n\n' '!/^Package: (libgtest-dev|googletest)\n/' /var/lib/dpkg/status >"$1/admindir/status"
  printf 'admindir = %s\n' "$1/admindir" >"$1/config/dpkg/buildpackage.conf"
  if grep -q '^Package: libgtest-dev$' "$1/admindir/status"; then
    fail "the dpkg database without GoogleTest still has libgtest-dev"
  fi
}

# lintian as Debian's archive runs it, with every tag shown, on the files
# given: prints the tags, less those that only whoever uploads Vorka to
# Debian can clear (RELEASING.md, "Uploading to Debian"): the ITP bug that the
# first changelog entry closes, and the project's public home (Homepage,
# the upstream metadata's Repository and Bug-Database, a watch line that
# checks signed releases), which it does not have yet. lintian leaves
# files in TMPDIR: it gets $work.
lintian_for_uploader='initial-upload-closes-no-bugs|no-homepage-field|upstream-metadata-missing-(bug-tracking|repository)|debian-watch-does-not-check-openpgp-signature'
lintian_tags() {
  TMPDIR=$work timeout 600 lintian --pedantic -I -E "$@" 2>&1 | grep -v '^running with root privileges' |
    grep -Ev "^[A-Z]: vorka( source)?: ($lintian_for_uploader)( |$)"
}
