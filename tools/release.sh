#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds every release artifact into dist/ (or the folder given):
#   vorka-VERSION-Linux-x86_64          the Linux program, static and stripped
#   vorka_VERSION_amd64.deb             the Debian packages
#   vorka_VERSION_arm64.deb
#   vorka-VERSION-Windows-i686.zip      VORKA.exe, the Windows program
#   vorka-VERSION-Windows-x86_64.zip    its 64-bit build
#   SHA256SUMS                          the checksums of all of the above
#
# The same sources give the same bytes, wherever they lie and whenever they
# are built: times come from SOURCE_DATE_EPOCH (the last commit's time unless
# it is set), file modes from a fixed umask, and no path or clock reading
# gets into an artifact. Build folders: build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
dist=$(realpath -m "${1:-dist}")

umask 022
export LC_ALL=C TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
    echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
builds=$source_dir/build-release
rm -rf "$dist" && mkdir -p "$dist" "$builds"

# name, toolchain file (none for the machine's own compiler), artifacts
# that cpack leaves in the build folder.
configurations=(
  "linux-x86_64||vorka_${version}_amd64.deb"
  "linux-aarch64|toolchain-linux-aarch64.cmake|vorka_${version}_arm64.deb"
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
         (cd "$dir" && timeout 300 cpack); } >"$dir.log" 2>&1; then
    cat "$dir.log"
    echo "release.sh: the $name build failed" >&2
    exit 1
  fi
  cp "$dir/$artifact" "$dist/"
  if [ "$name" = linux-x86_64 ]; then
    cp "$dir/vorka" "$dist/vorka-$version-Linux-x86_64"
  fi
done

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l -- * && cat SHA256SUMS)
