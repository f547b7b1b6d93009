#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release is reproducible byte for byte: tools/release.sh runs again on a
# copy of the sources in a folder of another name, with the clock three days
# ahead (faketime), another umask and dpkg knowing of no GoogleTest, and
# every artifact must come out the same as those of the release build given.
# dpkg's records of the Debian builds (.buildinfo) say when each build ran:
# they must be the same but for that date, and SHA256SUMS the same but for
# their lines.
#   release_reproducible_test.sh DIST
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1
# The copy gets the sources' time, which it could not tell without its git
# history.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
second=$work/another-folder/sources
mkdir -p "$second"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$second"

# The second build, like the first (tests/package/release_once.sh), leaves
# out the Debian package's own run of the tests, here with dpkg knowing of
# no GoogleTest: the nocheck option, which tools/build-deb.sh pairs with the
# nocheck profile, needs none. (package.same-bytes builds the package with
# its tests and gets the same bytes.)
dpkg_without_gtest "$work/dpkg"
started=$SECONDS
if ! (umask 077 && cd "$work" && XDG_CONFIG_HOME=$work/dpkg/config DEB_BUILD_OPTIONS=nocheck \
        faketime '+3 days' "$second/tools/release.sh" \
        --builds "$work/builds-second" "$work/dist-second") >"$work/second.log" 2>&1; then
  tail -n 60 "$work/second.log"
  fail "the second release build"
  check_end
fi
grep -q 'tests passed' "$work/builds-second/deb-amd64/build.log" &&
  fail "the second build, with DEB_BUILD_OPTIONS=nocheck, ran the unit tests"
echo "the second build took $((SECONDS - started)) s"
# A release of uncommitted sources has a note of them beside its artifacts;
# the second, from a copy that is no checkout, has none.
names_first=$(cd "$dist" && ls | grep -vx UNCOMMITTED)
names_second=$(cd "$work/dist-second" && ls)
[ "$names_first" = "$names_second" ] || fail "different artifacts: $names_first / $names_second"
for name in $names_first; do
  case $name in
    *.buildinfo) but='^Build-Date: ' what="the date of its build" ;;
    SHA256SUMS) but='  [^ ]*\.buildinfo$' what="the lines of the build records" ;;
    *) but= ;;
  esac
  if [ -z "$but" ] && cmp -s "$dist/$name" "$work/dist-second/$name"; then
    ok "$name: the same bytes ($(stat -c %s "$dist/$name") bytes)"
  elif [ -n "$but" ] && cmp -s <(grep -v -- "$but" "$dist/$name") <(grep -v -- "$but" "$work/dist-second/$name"); then
    ok "$name: the same but for $what"
  else
    diff -u "$dist/$name" "$work/dist-second/$name" 2>/dev/null | head -n 20
    fail "$name differs between the builds"
  fi
done
# The evidence folder keeps the second build only when it differs.
[ "$failures" -eq 0 ] && rm -rf "$work/builds-second" "$second"
check_end
