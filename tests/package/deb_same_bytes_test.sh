#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The Debian packages come out the same, byte for byte, from an in-place
# `dpkg-buildpackage -b -us -uc` of the sources, as Debian builds them,
# with the unit tests, and from the release (tools/build-deb.sh, in a folder
# of another name, which the checks build with nocheck):
#   tests/package/deb_same_bytes_test.sh DIST
# - in place, in a git checkout of the sources, with the date of the
#   release (the last commit's time), the unit tests run, and git then
#   showing nothing new (.gitignore covers what the build leaves); its
#   packages are those in DIST;
# - the build dependencies of debian/control with the nocheck profile, and
#   debian/rules leaving the tests out for the option or the profile alone.
#   (release.reproducible builds the release's packages again with nocheck,
#   where dpkg knows of no GoogleTest, and gets the same bytes.)
# One package build: a few minutes on two cores.
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")  # the build below changes folders
dist=$(realpath -- "$1")

for tool in dpkg-buildpackage dpkg-checkbuilddeps dh git cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: no $tool here"
    exit 125
  fi
done
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIP: not a git checkout (the sources are taken as git has them)"
  exit 125
fi
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  echo "SKIP: the package's build dependencies are not installed: $(dpkg-checkbuilddeps 2>&1)"
  exit 125
fi


# The build gets the release's date, the last commit's time, and the
# default maintainer.
unset VORKA_MAINTAINER DEB_BUILD_OPTIONS DEB_BUILD_PROFILES
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
architecture=$(dpkg --print-architecture)
dpkg_without_gtest "$work/dpkg"
admindir=$work/dpkg/admindir

# The sources as git has them, in a git checkout of their own.
checkout=$work/checkout/vorka
mkdir -p "$checkout"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$checkout"
git -C "$checkout" init -q &&
  git -C "$checkout" add -A &&
  git -C "$checkout" -c user.name=test -c user.email=test@example.org commit -q -m sources ||
  fail "a git checkout of the sources"

# The build dependencies: GoogleTest is needed unless the nocheck profile
# is on.
(cd "$checkout" && dpkg-checkbuilddeps --admindir="$admindir" -P nocheck) >"$work/deps.log" 2>&1 &&
  ok "build dependencies with the nocheck profile met without libgtest-dev" ||
  fail "build dependencies with the nocheck profile, without libgtest-dev: $(cat "$work/deps.log")"
(cd "$checkout" && dpkg-checkbuilddeps --admindir="$admindir") >"$work/deps.log" 2>&1 &&
  fail "the build dependencies without the nocheck profile do not name libgtest-dev"

# debian/rules: the tests are left out for the option or the profile.
rules_tests() {
  (cd "$checkout" && env "$@" make -s -f debian/rules \
    --eval 'vorka-print-tests: ; @echo $(vorka_tests)' vorka-print-tests 2>/dev/null)
}
# cases: environment, the tests built (ON or OFF)
failures_before=$failures
for case in "DEB_BUILD_OPTIONS=|ON" "DEB_BUILD_OPTIONS=nocheck|OFF" \
    "DEB_BUILD_PROFILES=nocheck|OFF" "DEB_BUILD_OPTIONS=parallel=2 nocheck|OFF"; do
  setting=${case%|*}
  expected=${case##*|}
  got=$(rules_tests "$setting")
  [ "$got" = "$expected" ] || fail "debian/rules with $setting builds the tests: '$got', not $expected"
done
[ "$failures" -eq "$failures_before" ] &&
  ok "debian/rules leaves the tests out for the nocheck option or profile alone"

# In place, with the unit tests.
if (cd "$checkout" && timeout 1500 dpkg-buildpackage -b -us -uc -j2) >"$work/in-place.log" 2>&1; then
  ok "dpkg-buildpackage -b in place"
  grep -q 'tests passed' "$work/in-place.log" || fail "the in-place build ran no unit tests"
  status=$(git -C "$checkout" status --porcelain)
  [ -z "$status" ] || fail "git shows what the in-place build left:"$'\n'"$status"
else
  tail -n 40 "$work/in-place.log"
  fail "dpkg-buildpackage -b in place"
fi

for name in "vorka_${version}_$architecture.deb" "vorka-dbgsym_${version}_$architecture.deb"; do
  one=$dist/$name
  other=$work/checkout/$name
  if [ ! -f "$one" ]; then
    fail "$name: not in the release ($dist)"
  elif [ ! -f "$other" ]; then
    fail "$name: not built in place"
  elif cmp -s "$one" "$other"; then
    ok "$name: the same bytes in place and in the release"
  else
    fail "$name differs between the release and the in-place build"
    if command -v diffoscope >/dev/null; then
      timeout 300 diffoscope "$one" "$other" | head -n 60
    fi
  fi
done

check_end
