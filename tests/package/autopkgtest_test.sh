#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The package's autopkgtests (debian/tests) as Debian's CI runs them, on
# the release's package and source package:
#   tests/package/autopkgtest_test.sh DIST
# autopkgtest's null runner installs the package and the tests' Depends
# with apt on the system it runs on. Here that system is this machine seen
# through an overlay: a private mount namespace lays a writable layer in
# memory over the root file system and runs autopkgtest chrooted into it,
# so that nothing is installed on the machine itself, whatever is installed
# there already (Vorka too). The namespace has its own process numbers: when
# its first process ends, or the check is ended, every process in it ends.
# Needs root, unshare and overlay mounts.
# Exit status: 0 passed, 1 failed, 125 skipped (a tool or a right missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")
dist=$(realpath -- "$1")

for tool in autopkgtest unshare chroot; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done
[ "$(id -u)" -eq 0 ] || skip "the overlay over the root file system needs root"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
architecture=$(dpkg --print-architecture)
package=$dist/vorka_${version}_$architecture.deb
dsc=$dist/vorka_$version.dsc
for file in "$package" "$dsc"; do
  [ -f "$file" ] || { fail "no $file in the release"; check_end; }
done

results=$work/results
mkdir -p "$results" "$work/sandbox"
# Run by the namespace's first process: the overlay, the system's own
# file systems inside it, the results folder of this check, then
# autopkgtest chrooted into it.
cat >"$work/in-sandbox.sh" <<'SANDBOX'
set -eu
sandbox=$1 results=$2
shift 2
mount -t tmpfs vorka-autopkgtest "$sandbox"
mkdir "$sandbox/upper" "$sandbox/scratch" "$sandbox/root"
mount -t overlay vorka-autopkgtest -o "lowerdir=/,upperdir=$sandbox/upper,workdir=$sandbox/scratch" "$sandbox/root"
mount -t proc proc "$sandbox/root/proc"
mount --rbind /dev "$sandbox/root/dev"
mount --rbind /sys "$sandbox/root/sys"
mount --bind "$results" "$sandbox/root$results"
# apt keeps its caches here (a system configured to keep none, as container
# images are, reads every package list again for each of the many apt
# calls of autopkgtest).
printf 'Dir::Cache::pkgcache "pkgcache.bin";\nDir::Cache::srcpkgcache "srcpkgcache.bin";\n' \
  >"$sandbox/root/etc/apt/apt.conf.d/zz-vorka-autopkgtest-caches"
exec chroot "$sandbox/root" "$@"
SANDBOX
in_sandbox() {
  timeout -k 30 "$1" unshare --mount --propagation private --pid --fork --kill-child \
    sh "$work/in-sandbox.sh" "$work/sandbox" "$results" "${@:2}"
}
in_sandbox 60 true >"$work/sandbox.log" 2>&1 ||
  skip "no private mount namespace with an overlay here: $(head -n 3 "$work/sandbox.log")"
status=0
in_sandbox 1500 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root \
  autopkgtest --output-dir "$results/out" "$package" "$dsc" -- null \
  >"$work/autopkgtest.log" 2>&1 || status=$?
# autopkgtest's summary: one line per test, and its status (0: all passed).
summary=$results/out/summary
if [ "$status" -eq 0 ] && [ -f "$summary" ]; then
  ok "autopkgtest: $(awk '{print $1, $2}' "$summary" | paste -sd, | sed 's/,/, /g')"
else
  tail -n 80 "$work/autopkgtest.log"
  fail "autopkgtest exited $status"
fi
for test in exit-status report manual completions; do
  grep -q "^$test *PASS" "$summary" 2>/dev/null || fail "autopkgtest did not pass the test $test"
done
check_end
