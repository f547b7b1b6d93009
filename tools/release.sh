#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds every release artifact into dist/ (or the folder given):
#   vorka-VERSION-Linux-x86_64              the standalone Linux programs:
#   vorka-VERSION-Linux-aarch64             static on musl, stripped
#   vorka-VERSION-Linux-x86_64-NOTICE.txt   what each carries from musl and
#   vorka-VERSION-Linux-aarch64-NOTICE.txt  the GCC runtime, and their
#                                           licences (tools/make-notice.sh)
#   vorka_VERSION_amd64.deb                 the Debian packages (debian/rules)
#   vorka_VERSION_arm64.deb
#   vorka-dbgsym_VERSION_amd64.deb          their programs' debug symbols
#   vorka-dbgsym_VERSION_arm64.deb
#   vorka-VERSION-Windows-i686.zip          VORKA.exe, the Windows program
#   vorka-VERSION-Windows-x86_64.zip        its 64-bit build
#   SHA256SUMS                              the checksums of all of the above
#
# The same sources give the same bytes, wherever they lie and whenever they
# are built: times come from SOURCE_DATE_EPOCH (the last commit's time unless
# it is set), file modes from a fixed umask, and no path or clock reading
# gets into an artifact. The packages' maintainer: VORKA_MAINTAINER (see
# debian/rules).
#   tools/release.sh [--builds BUILDS] [DIST]
# DIST (default: dist in the current folder) and BUILDS, the build folders
# (default: DIST-builds), count from the current folder; each must be new,
# empty, or made by an earlier run (tools/output-folder.sh).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
source "$source_dir/tools/output-folder.sh"
builds=
if [ "${1:-}" = --builds ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--builds BUILDS] [DIST]" >&2; exit 2; }
  builds=$2
  shift 2
fi
[ $# -le 1 ] || { echo "usage: $0 [--builds BUILDS] [DIST]" >&2; exit 2; }
dist=${1:-dist}
builds=${builds:-${dist%/}-builds}
dist=$(claim_output_folder release.sh "$source_dir" "$dist")
builds=$(claim_output_folder release.sh "$source_dir" "$builds")
cd "$source_dir"

umask 022
export LC_ALL=C TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" != "$source_dir" ] ||
     ! SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
    echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The Debian packages, built as Debian builds them: the machine's own with
# its unit tests (DEB_BUILD_OPTIONS=nocheck leaves them out), the other
# cross-built without.
for architecture in amd64 arm64; do
  echo "== Debian packages, $architecture"
  timeout 1800 tools/build-deb.sh "$architecture" "$builds/deb-$architecture" >/dev/null
  cp "$builds/deb-$architecture/vorka_${version}_$architecture.deb" \
     "$builds/deb-$architecture/vorka-dbgsym_${version}_$architecture.deb" "$dist/"
done

# name, toolchain file (none for the machine's own compiler), the artifact
# that cpack leaves in the build folder (none for the Linux programs).
configurations=(
  "linux-musl-x86_64|toolchain-linux-musl-x86_64.cmake|"
  "linux-musl-aarch64|toolchain-linux-musl-aarch64.cmake|"
  "windows-i686|toolchain-mingw-i686.cmake|vorka-${version}-Windows-i686.zip"
  "windows-x86_64|toolchain-mingw-x86_64.cmake|vorka-${version}-Windows-x86_64.zip"
)

for configuration in "${configurations[@]}"; do
  IFS='|' read -r name toolchain artifact <<<"$configuration"
  dir=$builds/$name
  echo "== $name"
  rm -rf "$dir"
  arguments=(-S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
             -DVORKA_LTO=ON -DVORKA_BUILD_TESTS=OFF)
  [ -n "$toolchain" ] && arguments+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/$toolchain")
  if ! { timeout 600 cmake "${arguments[@]}" && timeout 900 cmake --build "$dir" -j2 &&
         if [ -n "$artifact" ]; then (cd "$dir" && timeout 300 cpack); fi; } >"$dir.log" 2>&1; then
    cat "$dir.log"
    echo "release.sh: the $name build failed" >&2
    exit 1
  fi
  if [ -n "$artifact" ]; then
    cp "$dir/$artifact" "$dist/"
  else
    # The standalone program, and beside it the notice of the third-party
    # code it holds, made from the linker's map of that very program.
    cpu=${name#linux-musl-}
    cp "$dir/vorka" "$dist/vorka-$version-Linux-$cpu"
    tools/make-notice.sh "$cpu" "$dist/vorka-$version-Linux-$cpu-NOTICE.txt" "$dir/vorka.map"
  fi
done

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l -- * && cat SHA256SUMS)
