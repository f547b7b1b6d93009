#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The Debian source package, 3.0 (quilt), holds the sources and nothing
# else, whatever builds have left in the folder, and lintian has nothing to
# say on it that the project could clear:
#   tests/package/source_package_test.sh
# The sources as git has them are copied into a folder of their own, the
# upstream tarball is made from them (tools/sources.sh), build folders and
# what an in-place package build leaves are planted in the copy (a program,
# CMakeCache.txt, debhelper's files), then `dpkg-source -b` builds the
# source package and dpkg-genchanges its .changes. The upstream tarball
# must hold exactly the files of git but debian/, the .debian.tar.xz
# exactly git's debian/, and `lintian --pedantic -I -E` on the .dsc and the
# .changes show no tag but those left to the uploader (tests/lib.sh).
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
source "$source_dir/tools/sources.sh"
work=$(realpath -- "$work")  # the shells and builds below change folders

for tool in dpkg-source dpkg-genchanges lintian git; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  skip "not a git checkout (the sources are taken as git has them)"

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
tree=$work/vorka-$upstream
copy_sources "$source_dir" "$tree"
(cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/sources"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -S Timestamp) \
  orig_tarball "$source_dir" "$upstream" "$work" || fail "the upstream tarball"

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

if (cd "$work" && timeout 300 dpkg-source -b "vorka-$upstream") >"$work/source.log" 2>&1 &&
   (cd "$tree" && timeout 120 dpkg-genchanges -S -O"../vorka_${version}_source.changes") \
     >>"$work/source.log" 2>&1; then
  ok "dpkg-source -b and dpkg-genchanges -S"
else
  cat "$work/source.log"
  fail "dpkg-source -b and dpkg-genchanges -S"
  check_end
fi
grep -q "^Format: 3.0 (quilt)$" "$work/vorka_$version.dsc" || fail "the .dsc is not of format 3.0 (quilt)"

# Each tarball's files: path prefix, tarball, the files of git it holds.
tarball_files() { tar -tf "$2" | grep -v '/$' | sed "s|^$1||" | LC_ALL=C sort; }
tarball_files "vorka-$upstream/" "$work/vorka_$upstream.orig.tar.gz" >"$work/orig"
tarball_files "" "$work/vorka_$version.debian.tar.xz" >"$work/debian"
for part in orig debian; do
  if [ "$part" = orig ]; then
    grep -v '^debian/' "$work/sources" >"$work/expected"
  else
    grep '^debian/' "$work/sources" >"$work/expected"
  fi
  if diff -u "$work/expected" "$work/$part" >"$work/$part.diff"; then
    ok "the $part tarball holds its $(wc -l <"$work/expected") files of git, no others"
  else
    cat "$work/$part.diff"
    fail "the $part tarball's files differ from git's (- missing, + taken in)"
  fi
done

output=$(cd "$work" && lintian_tags "vorka_$version.dsc" "vorka_${version}_source.changes")
if [ -n "$output" ]; then
  fail "lintian --pedantic -I -E on the source package:"$'\n'"$output"
else
  ok "lintian --pedantic -I -E: no tag on the .dsc and the .changes but those left to the uploader"
fi
check_end
