#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The packages' maintainer is a build setting: built with VORKA_MAINTAINER,
# the binary package and the source package (.dsc and .changes) name that
# one maintainer, as a distribution would name itself. (The release's
# packages name debian/control's, which tests/package/package_test.sh checks.)
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
architecture=$(dpkg --print-architecture)
maintainer="A Packager <packager@example.net>"
for kind in "$architecture" source; do
  if ! VORKA_MAINTAINER=$maintainer DEB_BUILD_OPTIONS=nocheck timeout 1200 \
      tools/build-deb.sh "$kind" "$work/$kind" >"$work/build-deb.log" 2>&1; then
    tail -n 40 "$work/build-deb.log"
    fail "tools/build-deb.sh $kind with VORKA_MAINTAINER"
    check_end
  fi
done
# file | the maintainer it names
for entry in "$architecture/vorka_${version}_$architecture.deb|$(dpkg-deb -f "$work/$architecture/vorka_${version}_$architecture.deb" Maintainer)" \
    "source/vorka_$version.dsc|$(sed -n 's/^Maintainer: //p' "$work/source/vorka_$version.dsc")" \
    "source/vorka_${version}_source.changes|$(sed -n 's/^Maintainer: //p' "$work/source/vorka_${version}_source.changes")"; do
  file=${entry%%|*} field=${entry#*|}
  [ "$field" = "$maintainer" ] || fail "$file names '$field', not '$maintainer'"
done
# The sources themselves are left as they are.
grep -q "^Maintainer: $maintainer" debian/control && fail "debian/control was changed"
if [ "$failures" -eq 0 ]; then
  ok "the binary and the source package name the maintainer they were built for"
  rm -rf "${work:?}/$architecture" "$work/source"
fi
check_end
