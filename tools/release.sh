#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds every release artifact.
usage() {
  printf '%s\n' \
    "usage: tools/release.sh [--allow-dirty] [--with-tests] [--builds BUILDS] [--sign KEY] [DIST]" \
    "Builds every release artifact into DIST (default: dist in the current folder)," \
    "the build folders into BUILDS (default: DIST-builds); each must be new, empty," \
    "or made by an earlier run. VERSION is the project's version (CMakeLists.txt):" \
    "  vorka-VERSION-x86_64-linux-musl.tar.gz   the standalone Linux program, static on" \
    "  vorka-VERSION-aarch64-linux-musl.tar.gz  musl, in a folder of that name with its" \
    "                                           man page, completions, README and notice" \
    "  vorka-VERSION-Linux-x86_64, ...-aarch64  the same programs alone, and beside each" \
    "  vorka-VERSION-Linux-CPU-NOTICE.txt       the licences of what it holds" \
    "  vorka_VERSION-1_amd64.deb, ..._arm64.deb the Debian packages, and their debug" \
    "  vorka-dbgsym_VERSION-1_ARCH.deb          symbols" \
    "  vorka_VERSION.orig.tar.gz                the sources (less debian/), and the" \
    "  vorka_VERSION-1.dsc, .debian.tar.xz      Debian source package, with an unsigned" \
    "  vorka_VERSION-1_source.changes           .changes for its upload" \
    "  vorka-VERSION-Windows-i686.zip, ...-x86_64.zip  VORKA.exe, the Windows program" \
    "  vorka-VERSION-web.zip                    the web page, in a folder of that name" \
    "  vorka_VERSION-1_ARCH.buildinfo, ..._source.buildinfo  dpkg's records of the" \
    "                                           Debian builds: sources, packages and" \
    "                                           the build machine's packages" \
    "  vorka-VERSION-sbom.cdx.json              the bill of materials: each artifact and" \
    "                                           the third-party parts it carries" \
    "  SHA256SUMS                               the checksums of all of the above" \
    "  SHA256SUMS.asc                           with --sign: its OpenPGP signature" \
    "A release is made from a commit: sources with uncommitted changes or untracked" \
    "files are refused." \
    "  --allow-dirty  build them all the same, from the sources as they stand, with" \
    "                 DIST/UNCOMMITTED listing the changes: a release to check, never" \
    "                 to publish (the checks build theirs so)" \
    "  --with-tests   also build the Windows programs' tests in their build folders," \
    "                 beside the VORKA.exe that ships, for the checks to run" \
    "  --sign KEY     sign SHA256SUMS with the OpenPGP key KEY of gpg's keyring" \
    "                 (GNUPGHOME), by tools/sign-release.sh; unsigned without it" \
    "Environment:" \
    "  SOURCE_DATE_EPOCH  the artifacts' date (default: the last commit's time)" \
    "  VORKA_MAINTAINER=\"Name <address>\"  the Debian packages' maintainer"
}
# The same sources give the same bytes, wherever they lie and whenever they
# are built: times come from SOURCE_DATE_EPOCH, file modes from a fixed
# umask, and no path or clock reading gets into an artifact
# (tests/package/release_reproducible_test.sh). Ctrl+C ends the script and every
# build it started (tools/steps.sh).
set -euo pipefail
builds= allow_dirty=no with_tests=OFF signing_key=
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --allow-dirty) allow_dirty=yes; shift ;;
    --with-tests) with_tests=ON; shift ;;
    --sign)
      [ $# -ge 2 ] && [ -n "$2" ] || { usage >&2; exit 2; }
      signing_key=$2
      shift 2
      ;;
    --builds)
      [ $# -ge 2 ] || { usage >&2; exit 2; }
      builds=$2
      shift 2
      ;;
    -*) usage >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -le 1 ] || { usage >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
source "$source_dir/tools/output-folder.sh"
source "$source_dir/tools/sources.sh"
source "$source_dir/tools/steps.sh"
steps_trap release.sh

version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
# Sources from a tarball have no commit to compare with: they are taken as
# they are. A checkout is compared with its last commit.
changes=
if changes=$(source_changes "$source_dir"); then
  if [ -n "$changes" ]; then
    if [ "$allow_dirty" = no ]; then
      {
        echo "release.sh: the sources have changes that are not committed:"
        sed 's/^/  /' <<<"$changes" | head -n 20
        echo "A release is made from a commit: commit them, or give --allow-dirty to build"
        echo "one to check, with DIST/UNCOMMITTED listing the changes."
      } >&2
      exit 1
    fi
    echo "release.sh: building from uncommitted changes, listed in DIST/UNCOMMITTED: not to publish" >&2
  fi
  : "${SOURCE_DATE_EPOCH:=$(git -C "$source_dir" log -1 --format=%ct)}"
elif [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH

dist=${1:-dist}
builds=${builds:-${dist%/}-builds}
dist=$(claim_output_folder release.sh "$source_dir" "$dist")
builds=$(claim_output_folder release.sh "$source_dir" "$builds")
cd "$source_dir"
if [ -n "$changes" ]; then
  {
    echo "Built from sources with changes that are not committed: a release to check,"
    echo "never to publish. The changes (git status --porcelain):"
    printf '%s\n' "$changes"
  } >"$dist/UNCOMMITTED"
fi

umask 022
export LC_ALL=C TZ=UTC

# The Debian packages, built as Debian builds them: the machine's own with
# its unit tests (DEB_BUILD_OPTIONS=nocheck leaves them out), the other
# cross-built without; and the source package.
for architecture in amd64 arm64 source; do
  echo "== Debian packages, $architecture"
  step 1800 tools/build-deb.sh "$architecture" "$builds/deb-$architecture" >/dev/null
  # The packages, the source package and its .changes, and dpkg's record
  # of each build (.buildinfo: the sources, the packages made and the
  # versions of every package of the machine that built them), with which
  # anyone can build them again and compare (a binary build's .changes
  # only repeats that record: it stays).
  find "$builds/deb-$architecture" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.dsc' \
    -o -name '*.tar.*' -o -name '*_source.changes' -o -name '*.buildinfo' \) -exec cp -t "$dist/" {} +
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
  # The musl builds can link no test program: GoogleTest needs the C++
  # library, which Debian builds for glibc.
  tests=OFF
  [ -n "$artifact" ] && tests=$with_tests
  arguments=(-S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
             -DVORKA_LTO=ON -DVORKA_BUILD_TESTS=$tests)
  [ -n "$toolchain" ] && arguments+=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/$toolchain")
  if ! { step 600 cmake "${arguments[@]}" && step 900 cmake --build "$dir" -j2 &&
         if [ -n "$artifact" ]; then step 300 env -C "$dir" cpack; fi; } >"$dir.log" 2>&1; then
    cat "$dir.log"
    echo "release.sh: the $name build failed" >&2
    exit 1
  fi
  if [ -n "$artifact" ]; then
    cp "$dir/$artifact" "$dist/$artifact"
    continue
  fi
  # The standalone program, and beside it the notice of the third-party
  # code it holds, made from the linker's map of that very program.
  cpu=${name#linux-musl-}
  program=$dist/vorka-$version-Linux-$cpu
  cp "$dir/vorka" "$program"
  tools/make-notice.sh "$cpu" "$program-NOTICE.txt" "$dir/vorka.map"
  # The same in one archive, as a folder to unpack and use where it lies:
  # the program as `vorka`, its man page, the completions, a README of the
  # folder's own (what goes where) and the notice.
  folder=vorka-$version-$cpu-linux-musl
  stage=$builds/archive-$cpu
  mkdir -p "$stage/$folder/completions"
  cp "$dir/vorka" "$stage/$folder/vorka"
  cp man/vorka.1 "$stage/$folder/"
  cp res/linux-archive-readme.txt "$stage/$folder/README.txt"
  cp "$program-NOTICE.txt" "$stage/$folder/NOTICE.txt"
  cp completions/vorka.bash completions/_vorka completions/vorka.fish "$stage/$folder/completions/"
  reproducible_tarball "$stage" "$folder" "$dist/$folder.tar.gz"
done

# The web page: the WebAssembly build of the program in its page
# (tools/make-web.sh), in one zip with the licences of what it holds.
echo "== web page"
dir=$builds/wasm32-wasi
folder=vorka-$version-web
page=$builds/web/$folder
rm -rf "$dir"
if ! { step 600 cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVORKA_LTO=ON \
         -DVORKA_BUILD_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-wasm32-wasi.cmake" &&
       step 900 cmake --build "$dir" -j2 &&
       mkdir -p "$builds/web" &&
       step 900 tools/make-web.sh "$dir/vorka.wasm" "$page"; } >"$dir.log" 2>&1; then
  cat "$dir.log"
  echo "release.sh: the web page's build failed" >&2
  exit 1
fi
tools/make-web-notice.sh "$page/NOTICE.txt"
reproducible_zip "$builds/web" "$folder" "$dist/$folder.zip"

# The bill of materials, from the artifacts and the linkers' maps of the
# programs in them (tools/make-sbom.py); then the checksums of every
# artifact, and no note about them (UNCOMMITTED, the folder's own mark);
# with a key their signature.
echo "== bill of materials and checksums"
python3 tools/make-sbom.py "$dist" "$builds" "$version" "$dist/vorka-$version-sbom.cdx.json"
(cd "$dist" && find . -maxdepth 1 -type f ! -name '.*' ! -name UNCOMMITTED ! -name SHA256SUMS \
  -printf '%P\n' | LC_ALL=C sort | xargs sha256sum -- >SHA256SUMS)
if [ -n "$signing_key" ]; then
  tools/sign-release.sh "$dist" "$signing_key"
fi
echo "== $dist"
(cd "$dist" && ls -l -- * && cat SHA256SUMS)
