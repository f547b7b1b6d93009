#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release's Debian source package, as a sponsor gets it: lintian has
# nothing to say on the .dsc and the .changes but what only the uploader
# can clear (tests/lib.sh); `dpkg-source -x` unpacks it into the
# sources of the release, file for file; the .dsc names the same
# maintainer as the binary packages.
#   release_source_test.sh DIST
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")
dist=$(realpath -- "$1")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
dsc=$dist/vorka_$version.dsc
changes=$dist/vorka_${version}_source.changes

output=$(cd "$work" && lintian_tags "$dsc" "$changes")
if [ -n "$output" ]; then
  fail "lintian --pedantic -I -E on the release's source package:"$'\n'"$output"
else
  ok "lintian --pedantic -I -E: no tag on the .dsc and the .changes but those left to the uploader"
fi

unpacked=$work/unpacked
if timeout 300 dpkg-source -x "$dsc" "$unpacked" >"$work/unpack.log" 2>&1; then
  # The release is made from a commit: git's files are the release's sources.
  (cd "$unpacked" && find . -type f ! -path './.pc/*' | sed 's|^\./||' | LC_ALL=C sort) >"$work/unpacked-files"
  git ls-files | LC_ALL=C sort >"$work/sources"
  if diff -u "$work/sources" "$work/unpacked-files" >"$work/files.diff"; then
    different=$(while read -r file; do cmp -s "$file" "$unpacked/$file" || echo "$file"; done <"$work/sources")
    [ -z "$different" ] || fail "dpkg-source -x gives other contents for:"$'\n'"$different"
  else
    cat "$work/files.diff"
    fail "dpkg-source -x gives other files than git's (- missing, + not in git)"
  fi
else
  cat "$work/unpack.log"
  fail "dpkg-source -x $dsc"
fi

dsc_maintainer=$(sed -n 's/^Maintainer: //p' "$dsc")
for architecture in amd64 arm64; do
  deb_maintainer=$(dpkg-deb -f "$dist/vorka_${version}_$architecture.deb" Maintainer)
  [ "$deb_maintainer" = "$dsc_maintainer" ] ||
    fail "the $architecture package names '$deb_maintainer', the .dsc '$dsc_maintainer'"
done
[ "$failures" -eq 0 ] && ok "dpkg-source -x gives the sources of git; one maintainer, $dsc_maintainer"
check_end
