#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds every release artifact into dist/ (or the folder given):
#   vorka-VERSION-Linux-x86_64              the Linux program, static and stripped
#   vorka-VERSION-Linux-x86_64-NOTICE.txt   what that program carries from the
#                                           C library and the GCC runtime, and
#                                           their licences and sources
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
source_dir=$(cd "$(dirname "$0")/.." && pwd)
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
  if ! SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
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
# that cpack leaves in the build folder (none for the Linux program).
configurations=(
  "linux-x86_64||"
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
    cp "$dir/vorka" "$dist/vorka-$version-Linux-x86_64"
  fi
done

# The static program holds code of the GNU C Library and of the GCC runtime:
# the notice beside it names them, the versions linked (those of the Debian
# packages that hold the static libraries) and where their sources are.
source_of() {  # a file of the compiler's libraries
  local file package
  file=$(realpath "$(g++ -print-file-name="$1")")
  package=$(dpkg -S "$file" | sed -n '1s/: .*//p')
  dpkg-query -W -f='${source:Package} ${source:Version}' "$package"
}
read -r glibc_source glibc_version <<<"$(source_of libc.a)"
read -r gcc_source gcc_version <<<"$(source_of libgcc.a)"
{
  cat <<NOTICE
vorka-$version-Linux-x86_64: notice of the third-party code in the program

Vorka is MIT-licensed; its licence, from the file LICENSE of its sources,
follows this notice. This program file is linked statically, so that it
runs on any Linux, and therefore also holds:

1. Parts of the GNU C Library (glibc): start-up code, system-call
   wrappers, memory allocation and string functions.
   Licence: LGPL-2.1-or-later (GNU Lesser General Public License, version
   2.1 or any later version; its text is at the end of this file).
   Linked version: Debian's source package $glibc_source, version
   $glibc_version; its complete source: \`apt-get source $glibc_source=$glibc_version\`,
   and Debian's snapshot archive keeps every version.
   To link the program with another C library, build it from Vorka's
   sources as its README says; they are all under the MIT licence.

2. Parts of the GCC runtime libraries (libgcc and libgcc_eh, and of
   libstdc++ what the program uses).
   Licence: GPL-3.0-or-later WITH GCC-exception-3.1 (GNU General Public
   License, version 3, with the GCC Runtime Library Exception, version 3.1,
   which lets a program compiled by GCC carry these parts under its own
   terms).
   Linked version: Debian's source package $gcc_source, version
   $gcc_version; its complete source: \`apt-get source $gcc_source=$gcc_version\`.

The licence of Vorka, and then the text of the GNU Lesser General Public
License, version 2.1, follow.

NOTICE
  cat LICENSE
  printf '\n\n'
  cat /usr/share/common-licenses/LGPL-2.1
} >"$dist/vorka-$version-Linux-x86_64-NOTICE.txt"

(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l -- * && cat SHA256SUMS)
