#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The Debian packages come out the same, byte for byte, from
# tools/build-deb.sh and from an in-place `dpkg-buildpackage -b -us -uc` of
# the same sources, in another folder, with and without the unit tests; and
# both ways of leaving the tests out build where dpkg knows of no GoogleTest:
#   tests/package/deb_same_bytes_test.sh
# - tools/build-deb.sh with DEB_BUILD_OPTIONS=nocheck alone, against a dpkg
#   database without libgtest-dev (build-deb.sh adds the nocheck profile);
# - in place, in a git checkout of the sources, dpkg-buildpackage -b with
#   the unit tests run; git then shows nothing new (.gitignore covers what
#   the build leaves);
# - the build dependencies of debian/control with the nocheck profile, and
#   debian/rules leaving the tests out for the option or the profile alone.
# Two package builds: some minutes on two cores.
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")  # the builds below change folders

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


# Every build starts from the same environment: the date from the
# changelog, the default maintainer.
unset SOURCE_DATE_EPOCH VORKA_MAINTAINER DEB_BUILD_OPTIONS DEB_BUILD_PROFILES
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
architecture=$(dpkg --print-architecture)

# A dpkg database without GoogleTest, for dpkg-buildpackage's check of the
# build dependencies (read through a configuration file of its own).
admindir=$work/admindir
mkdir -p "$admindir" "$work/config/dpkg"
awk -v RS= -v ORS='\n\n' '!/^Package: (libgtest-dev|googletest)\n/' /var/lib/dpkg/status >"$admindir/status"
printf 'admindir = %s\n' "$admindir" >"$work/config/dpkg/buildpackage.conf"
if grep -q '^Package: libgtest-dev$' "$admindir/status"; then
  fail "the database without GoogleTest still has libgtest-dev"
fi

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

# tools/build-deb.sh, nocheck in the option alone, dpkg knowing of no
# GoogleTest.
if XDG_CONFIG_HOME=$work/config DEB_BUILD_OPTIONS=nocheck timeout 1500 \
     tools/build-deb.sh "$architecture" "$work/build-deb" >"$work/build-deb.log" 2>&1; then
  ok "tools/build-deb.sh with DEB_BUILD_OPTIONS=nocheck, without libgtest-dev"
  grep -q 'tests passed' "$work/build-deb/build.log" &&
    fail "tools/build-deb.sh with DEB_BUILD_OPTIONS=nocheck ran the unit tests"
else
  tail -n 40 "$work/build-deb.log"
  fail "tools/build-deb.sh with DEB_BUILD_OPTIONS=nocheck, without libgtest-dev"
fi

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
  one=$work/build-deb/$name
  other=$work/checkout/$name
  if [ ! -f "$one" ] || [ ! -f "$other" ]; then
    fail "$name: not built both ways"
  elif cmp -s "$one" "$other"; then
    ok "$name: the same bytes from tools/build-deb.sh and in place"
  else
    fail "$name differs between tools/build-deb.sh and the in-place build"
    if command -v diffoscope >/dev/null; then
      timeout 300 diffoscope "$one" "$other" | head -n 60
    fi
  fi
done

check_end
