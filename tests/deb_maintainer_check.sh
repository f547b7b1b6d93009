#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The packages' maintainer is a build setting: a package built with
# VORKA_MAINTAINER names that maintainer, as a distribution would name
# itself. (The release's packages name the default one, which
# tests/package_check.sh checks.)
set -uo pipefail
source "$(dirname "$0")/check_lib.sh"
version=$(vorka_version)
architecture=$(dpkg --print-architecture)
maintainer="A Packager <packager@example.net>"
if ! VORKA_MAINTAINER=$maintainer DEB_BUILD_OPTIONS=nocheck timeout 1200 \
    tools/build-deb.sh "$architecture" "$work/deb" >"$work/build-deb.log" 2>&1; then
  tail -n 40 "$work/build-deb.log"
  fail "tools/build-deb.sh with VORKA_MAINTAINER"
  check_end
fi
field=$(dpkg-deb -f "$work/deb/vorka_${version}_$architecture.deb" Maintainer)
if [ "$field" = "$maintainer" ]; then
  ok "the package names the maintainer it was built for"
  rm -rf "$work/deb"
else
  fail "the package names '$field', not '$maintainer'"
fi
check_end
