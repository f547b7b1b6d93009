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
# The packages are those of an in-place `dpkg-buildpackage -b -us -uc` of
# the same sources, byte for byte: their date is SOURCE_DATE_EPOCH, which
# dpkg-buildpackage takes from the newest debian/changelog entry when it is
# not set, and debian/changelog goes in as it stands.
# nocheck in DEB_BUILD_OPTIONS or in DEB_BUILD_PROFILES leaves the unit
# tests out and GoogleTest with them: each brings the other, so that either
# alone builds without libgtest-dev.
# VORKA_MAINTAINER names the maintainer (see debian/rules).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 ARCHITECTURE FOLDER" >&2
  exit 2
fi
architecture=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
source "$source_dir/tools/output-folder.sh"
# FOLDER counts from the current folder; it must be new, empty, or made by
# an earlier run (tools/output-folder.sh).
out=$(claim_output_folder build-deb.sh "$source_dir" "$2") || exit 2
cd "$source_dir"

umask 022
export LC_ALL=C TZ=UTC

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
copy=$out/vorka-$version
mkdir -p "$copy"
# The sources as git has them; without git (a copy of a checkout), every
# file but the build folders. A copy that lies inside another checkout (in
# its build folder, say) is not that checkout's sources: only a checkout of
# its own counts.
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$copy"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./dist --exclude=./dist-builds --exclude=./.git -cf - . |
    tar -C "$copy" -xmf -
fi

options=(-b -us -uc --no-sign)
# A cross build cannot run the tests. The nocheck build option and the
# nocheck profile go together: the option skips the tests, the profile
# drops their build dependency (dpkg-buildpackage checks the build
# dependencies against the profiles alone).
read -r -a build_options <<<"${DEB_BUILD_OPTIONS:-}"
read -r -a profiles <<<"${DEB_BUILD_PROFILES:-}"
nocheck=no
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  options+=(-a "$architecture")
  nocheck=yes
fi
for word in "${build_options[@]}" "${profiles[@]}"; do
  [ "$word" = nocheck ] && nocheck=yes
done
if [ "$nocheck" = yes ]; then
  [[ " ${profiles[*]} " == *" nocheck "* ]] || profiles+=(nocheck)
  [[ " ${build_options[*]} " == *" nocheck "* ]] || build_options+=(nocheck)
  options+=("-P$(IFS=,; echo "${profiles[*]}")")
  export DEB_BUILD_OPTIONS="${build_options[*]}"
fi
options+=(-j2)
if ! (cd "$copy" && dpkg-buildpackage "${options[@]}") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "build-deb.sh: dpkg-buildpackage for $architecture failed (log: $out/build.log)" >&2
  exit 1
fi
ls "$out"/*.deb
