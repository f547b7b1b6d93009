#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release that the checks read, built once for each commit: when BUILDS
# and DIST hold a whole release of the checkout's commit, made from clean
# sources, it is kept, since building that commit again gives the same
# bytes (which the check release.reproducible proves); otherwise
# tools/release.sh --with-tests builds it, from the sources as they stand
# (--allow-dirty: uncommitted changes are checked too, and the release
# notes them in DIST/UNCOMMITTED). Its Debian packages are built
# without their own run of the unit tests (nocheck): package.same-bytes
# builds the same package in place with them, and gets the same bytes.
#   release_once.sh BUILDS DIST
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: release_once.sh BUILDS DIST" >&2; exit 2; }
builds=$1 dist=$2
cd "$(dirname "$0")/../.."
stamp=$builds/release-of-commit
commit=$(git rev-parse HEAD 2>/dev/null) || commit=
changes=$(git status --porcelain 2>/dev/null) || changes=unknown
if [ -n "$commit" ] && [ -z "$changes" ] && [ -f "$stamp" ] &&
   [ "$(cat "$stamp")" = "$commit" ] && [ -f "$dist/SHA256SUMS" ] &&
   (cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) >/dev/null 2>&1; then
  echo "release_once.sh: the release of $commit is already in $dist (its checksums hold)"
  exit 0
fi
rm -f "$stamp"
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  tools/release.sh --allow-dirty --with-tests --builds "$builds" "$dist"
# The sources may have changed while it ran: the stamp names what it built
# only when they are still that commit's.
if [ -n "$commit" ] && [ "$(git rev-parse HEAD)" = "$commit" ] && [ -z "$(git status --porcelain)" ]; then
  echo "$commit" >"$stamp"
fi
