#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The Debian source package holds the sources and nothing else, whatever
# builds have left in the folder, and lintian has nothing to say on it:
#   tests/source_package_test.sh
# The sources as git has them are copied into a folder of their own, build
# folders and what an in-place package build leaves are planted in it (a
# program, CMakeCache.txt, debhelper's files), then `dpkg-source -b` builds
# the source package and dpkg-genchanges its .changes. The tarball must hold
# exactly the files of git (less .gitignore, which dpkg-source leaves out
# itself), and `lintian --pedantic -I -E` on the .dsc and the .changes must
# show no tag. (lintian leaves files in TMPDIR: it gets a folder of the test.)
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/check_lib.sh"
work=$(realpath -- "$work")  # the shells and builds below change folders

for tool in dpkg-source dpkg-genchanges lintian git; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: no $tool here"
    exit 125
  fi
done
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIP: not a git checkout (the sources are taken as git has them)"
  exit 125
fi


version=$(dpkg-parsechangelog -l debian/changelog -S Version)
tree=$work/vorka-$version
mkdir -p "$tree"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree"
(cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/sources"

# What builds leave: folders of the tools and of the presets with a
# program and a CMake cache in them, debhelper's files, the release
# folder, Python's caches.
program=$(type -P true)
for folder in build build-dev build-x build-package-deb-amd64 debian/build \
    debian/vorka/usr/bin debian/.debhelper/vorka dist dist-builds/deb-amd64 out tools/__pycache__; do
  mkdir -p "$tree/$folder"
  cp "$program" "$tree/$folder/vorka"
done
for folder in build build-dev build-x debian/build; do
  printf '# This is the CMakeCache file.\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$tree" \
    >"$tree/$folder/CMakeCache.txt"
done
touch "$tree/debian/debhelper-build-stamp" "$tree/debian/files" \
  "$tree/debian/vorka.substvars" "$tree/debian/vorka.debhelper.log" \
  "$tree/tools/__pycache__/check_doc_examples.cpython-311.pyc"

if (cd "$work" && timeout 300 dpkg-source -b "vorka-$version") >"$work/source.log" 2>&1 &&
   (cd "$tree" && timeout 120 dpkg-genchanges -S -O"../vorka_${version}_source.changes") \
     >>"$work/source.log" 2>&1; then
  ok "dpkg-source -b and dpkg-genchanges -S"
else
  cat "$work/source.log"
  fail "dpkg-source -b and dpkg-genchanges -S"
  exit 1
fi

# The tarball: the files of git, no other.
tarball=$(find "$work" -maxdepth 1 -name "vorka_$version.tar.*" | head -n 1)
tar -tf "$tarball" | grep -v '/$' | sed "s|^vorka-$version/||" | LC_ALL=C sort >"$work/tarball"
grep -vx '.gitignore' "$work/sources" >"$work/expected"
if diff -u "$work/expected" "$work/tarball" >"$work/tarball.diff"; then
  ok "the source tarball holds the $(wc -l <"$work/expected") files of git, no others"
else
  cat "$work/tarball.diff"
  fail "the source tarball's files differ from git's (- missing, + taken in)"
fi
# No folder of a build, even an empty one.
folders=$(tar -tf "$tarball" | grep -E "^vorka-$version/(build[^/]*|debian/(build|vorka|\.debhelper)|dist|dist-builds|out)/$")
[ -z "$folders" ] || fail "the source tarball holds build folders:"$'\n'"$folders"

output=$(cd "$work" && TMPDIR=$work timeout 600 lintian --pedantic -I -E "vorka_$version.dsc" \
  "vorka_${version}_source.changes" 2>&1 | grep -v '^running with root privileges')
if [ -n "$output" ]; then
  fail "lintian --pedantic -I -E on the source package:"$'\n'"$output"
else
  ok "lintian --pedantic -I -E: no tag on the .dsc and the .changes"
fi

check_end
