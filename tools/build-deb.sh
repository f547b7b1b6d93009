#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Builds the Debian packages with debian/rules, the way a distribution
# does, from a copy of the sources in a folder of its own, since
# dpkg-buildpackage builds inside the sources and leaves the packages beside
# them.
usage() {
  printf '%s\n' \
    "usage: tools/build-deb.sh ARCHITECTURE FOLDER" \
    "       tools/build-deb.sh source FOLDER" \
    "Builds the binary packages vorka and vorka-dbgsym for ARCHITECTURE," \
    "Debian's name (amd64, arm64); one other than the machine's own is" \
    "cross-built, without the unit tests. With 'source', the source package:" \
    "the upstream tarball vorka_VERSION.orig.tar.gz made from the sources, the" \
    ".dsc, the .debian.tar.xz and an unsigned _source.changes." \
    "The packages land in FOLDER (new, empty, or made by an earlier run), the" \
    "copy of the sources in FOLDER/vorka-VERSION, the log in FOLDER/build.log." \
    "Environment:" \
    "  VORKA_MAINTAINER=\"Name <address>\"  the maintainer of the source and" \
    "            binary packages, in place of debian/control's" \
    "  DEB_BUILD_OPTIONS, DEB_BUILD_PROFILES  as for dpkg-buildpackage; nocheck" \
    "            in either leaves the unit tests out and GoogleTest with them"
}
# The binary packages are those of an in-place `dpkg-buildpackage -b -us -uc`
# of the same sources, byte for byte: their date is SOURCE_DATE_EPOCH,
# which dpkg-buildpackage takes from the newest debian/changelog entry when
# it is not set, and debian/changelog goes in as it stands. Each of nocheck
# in DEB_BUILD_OPTIONS and in DEB_BUILD_PROFILES brings the other, so that
# either alone builds without libgtest-dev.
set -euo pipefail
case ${1:-} in
  -h | --help) usage; exit 0 ;;
esac
if [ $# -ne 2 ]; then
  usage >&2
  exit 2
fi
architecture=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
source "$source_dir/tools/output-folder.sh"
source "$source_dir/tools/sources.sh"
source "$source_dir/tools/steps.sh"
steps_trap build-deb.sh
# FOLDER counts from the current folder; it must be new, empty, or made by
# an earlier run (tools/output-folder.sh).
out=$(claim_output_folder build-deb.sh "$source_dir" "$2") || exit 2
cd "$source_dir"

umask 022
export LC_ALL=C TZ=UTC

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
copy=$out/vorka-$upstream
package_sources "$source_dir" "$copy"

if [ "$architecture" = source ]; then
  : "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)}"
  export SOURCE_DATE_EPOCH
  orig_tarball "$source_dir" "$upstream" "$out"
  if ! { step 600 env -C "$out" dpkg-source -b "vorka-$upstream" &&
         step 300 env -C "$copy" dpkg-genchanges -S -O"../vorka_${version}_source.changes"
       } >"$out/build.log" 2>&1; then
    tail -n 60 "$out/build.log" >&2
    echo "build-deb.sh: the source package failed (log: $out/build.log)" >&2
    exit 1
  fi
  ls "$out"/*.dsc "$out"/*.tar.* "$out"/*.changes
  exit 0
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
if ! step 1500 env -C "$copy" dpkg-buildpackage "${options[@]}" >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log" >&2
  echo "build-deb.sh: dpkg-buildpackage for $architecture failed (log: $out/build.log)" >&2
  exit 1
fi
ls "$out"/*.deb
