#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Builds the Debian packages (vorka and vorka-dbgsym) with debian/rules, the
# way a distribution does, from a copy of the sources in a folder of its
# own, since dpkg-buildpackage builds inside the sources and leaves the
# packages beside them:
#   tools/build-deb.sh ARCHITECTURE FOLDER
# ARCHITECTURE is Debian's name (amd64, arm64); one other than the
# machine's own is cross-built (nocheck: no unit tests). The packages land
# in FOLDER, the copy in FOLDER/vorka-VERSION, the log in FOLDER/build.log.
# The package's date is SOURCE_DATE_EPOCH, by default the last commit's
# time, and it becomes the date of the newest debian/changelog entry too.
# VORKA_MAINTAINER names the maintainer (see debian/rules).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 ARCHITECTURE FOLDER" >&2
  exit 2
fi
architecture=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tools/output-folder.sh"
# FOLDER counts from the current folder; it must be new, empty, or made by
# an earlier run (tools/output-folder.sh).
out=$(claim_output_folder build-deb.sh "$source_dir" "$2") || exit 2
cd "$source_dir"

umask 022
export LC_ALL=C TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
    echo "build-deb.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
copy=$out/vorka-$version
mkdir -p "$copy"
# The sources as git has them; without git (a copy of a checkout), every
# file but the build folders.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$copy"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . |
    tar -C "$copy" -xmf -
fi
# The newest entry is dated by the sources' time, like everything else in
# the package.
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
sed -i "0,/^ -- /s/^\( -- .*>  \).*/\1$date/" "$copy/debian/changelog"

options=(-b -us -uc --no-sign)
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  options+=(-a "$architecture" -Pnocheck)
  export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
fi
options+=(-j2)
if ! (cd "$copy" && dpkg-buildpackage "${options[@]}") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "build-deb.sh: dpkg-buildpackage for $architecture failed (log: $out/build.log)" >&2
  exit 1
fi
ls "$out"/*.deb
