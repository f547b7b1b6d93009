#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release is reproducible byte for byte: tools/release.sh runs twice, on
# two copies of the sources in folders of different names, the second time
# with the clock three days ahead (faketime) and another umask, and every
# artifact must come out the same. Then the checksums file must verify, and
# the programs must run.
# Exits 1 on any difference.
set -uo pipefail
source "$(dirname "$0")/suite-lib.sh"
suite_begin release
suite_on_exit '[ -d "$work/wine-prefix" ] && WINEPREFIX=$work/wine-prefix timeout 60 /usr/lib/wine/wineserver -k 2>/dev/null'
failed=()
fail() {
  echo "FAIL: $*"
  failed+=("$*")
}

# Both copies get the same sources' time, which a copy without its git
# history could not tell.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

copy_sources() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 cp --parents -t "$1")
}
first=$work/a/vorka
second=$work/another-folder/sources
copy_sources "$first"
copy_sources "$second"

started=$SECONDS
echo "-- first build, in $first"
if ! (umask 022 && "$first/tools/release.sh" "$work/dist-first") >"$work/first.log" 2>&1; then
  cat "$work/first.log"
  fail "the first release build"
fi
echo "-- second build, in $second, three days later, umask 077"
if ! (umask 077 && faketime '+3 days' "$second/tools/release.sh" "$work/dist-second") \
    >"$work/second.log" 2>&1; then
  cat "$work/second.log"
  fail "the second release build"
fi
echo "   both builds took $((SECONDS - started)) s"

if [ "${#failed[@]}" -eq 0 ]; then
  names_first=$(cd "$work/dist-first" && ls)
  names_second=$(cd "$work/dist-second" && ls)
  if [ "$names_first" != "$names_second" ]; then
    fail "different artifacts: $names_first / $names_second"
  fi
  for name in $names_first; do
    if cmp -s "$work/dist-first/$name" "$work/dist-second/$name"; then
      echo "ok: $name: the same bytes ($(stat -c %s "$work/dist-first/$name") bytes)"
    else
      fail "$name differs between the builds"
    fi
  done
  if (cd "$work/dist-first" && sha256sum --check --strict SHA256SUMS >/dev/null); then
    echo "ok: SHA256SUMS verifies every artifact"
  else
    fail "SHA256SUMS does not verify"
  fi
  # The artifacts work, not only agree: the Linux program gives its exit
  # status, the zipped programs are whole Windows programs, and the 64-bit
  # one, which Wine runs without emulation, gives its exit status too.
  dist=$work/dist-first
  status=0
  timeout 10 "$dist"/vorka-*-Linux-x86_64 /h ff >/dev/null 2>&1 </dev/null || status=$?
  [ "$status" -eq 255 ] || fail "the released Linux program: vorka /h ff exited $status, not 255"
  for bits in i686 x86_64; do
    mkdir -p "$work/zip-$bits"
    unzip -q -o "$dist"/vorka-*-Windows-$bits.zip -d "$work/zip-$bits"
    options=()
    [ "$bits" = x86_64 ] && options=(--x86-64)
    timeout 60 python3 tools/check_windows_exe.py "$work/zip-$bits/VORKA.exe" "${options[@]}" \
      >"$work/check-$bits.log" 2>&1 || { cat "$work/check-$bits.log"; fail "VORKA.exe of the $bits zip"; }
  done
  status=0
  WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    timeout 300 /usr/lib/wine/wine64 "$work/zip-x86_64/VORKA.exe" /h ff >/dev/null 2>&1 </dev/null ||
    status=$?
  WINEPREFIX=$work/wine-prefix timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null
  [ "$status" -eq 255 ] || fail "the released 64-bit VORKA.exe under Wine: exited $status, not 255"

  version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  for name in "vorka-$version-Linux-x86_64" "vorka-$version-Linux-x86_64-NOTICE.txt" \
      "vorka_${version}_amd64.deb" "vorka_${version}_arm64.deb" \
      "vorka-dbgsym_${version}_amd64.deb" "vorka-dbgsym_${version}_arm64.deb" \
      "vorka-$version-Windows-i686.zip" "vorka-$version-Windows-x86_64.zip"; do
    grep -q " $name\$" "$work/dist-first/SHA256SUMS" || fail "SHA256SUMS does not list $name"
  done

  # The static program's notice names the C library and the GCC runtime
  # that it was linked with, by the Debian source packages installed here,
  # and carries Vorka's licence and the C library's.
  notice=$dist/vorka-$version-Linux-x86_64-NOTICE.txt
  glibc_version=$(dpkg-query -W -f='${source:Version}' libc6-dev)
  gcc_source=$(dpkg-query -W -f='${source:Package}' libgcc-"$(g++ -dumpversion | cut -d. -f1)"-dev)
  for expected in "Permission is hereby granted" "LGPL-2.1-or-later" "GPL-3.0-or-later WITH GCC-exception-3.1" \
      "apt-get source glibc=$glibc_version" "apt-get source $gcc_source=" \
      "GNU LESSER GENERAL PUBLIC LICENSE" "Version 2.1, February 1999"; do
    grep -qF -- "$expected" "$notice" || fail "the notice does not say '$expected'"
  done

  # The packages are the Debian-built ones: each dbgsym package holds the
  # debug symbols of its program, found by the program's build ID.
  for architecture in amd64 arm64; do
    rm -rf "$work/deb" && mkdir -p "$work/deb"
    dpkg-deb -x "$dist/vorka_${version}_$architecture.deb" "$work/deb"
    dpkg-deb -x "$dist/vorka-dbgsym_${version}_$architecture.deb" "$work/deb"
    build_id=$(readelf -n "$work/deb/usr/bin/vorka" | sed -n 's/.*Build ID: //p')
    debug_file=$work/deb/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    [ -n "$build_id" ] && [ -f "$debug_file" ] ||
      fail "vorka-dbgsym ($architecture) holds no debug file for the program's build ID '$build_id'"
  done
fi

if [ "${#failed[@]}" -ne 0 ]; then
  echo "release: ${#failed[@]} failure(s)"
  exit 1
fi
echo "release: reproducible"
