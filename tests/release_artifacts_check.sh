#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release's artifacts are whole: SHA256SUMS lists and verifies each, the
# Linux program gives its exit status, and each dbgsym package holds the
# debug symbols of its program. (The zips: tests/windows_zips_check.sh and
# the Wine check; the standalone programs: tests/check_linux_release.sh.)
#   release_artifacts_check.sh DIST
set -uo pipefail
source "$(dirname "$0")/check_lib.sh"
dist=$1
version=$(vorka_version)

if (cd "$dist" && sha256sum --check --strict SHA256SUMS >/dev/null); then
  ok "SHA256SUMS verifies every artifact"
else
  fail "SHA256SUMS does not verify"
fi
for name in "vorka-$version-Linux-x86_64" "vorka-$version-Linux-x86_64-NOTICE.txt" \
    "vorka-$version-Linux-aarch64" "vorka-$version-Linux-aarch64-NOTICE.txt" \
    "vorka_${version}_amd64.deb" "vorka_${version}_arm64.deb" \
    "vorka-dbgsym_${version}_amd64.deb" "vorka-dbgsym_${version}_arm64.deb" \
    "vorka-$version-Windows-i686.zip" "vorka-$version-Windows-x86_64.zip"; do
  grep -q " $name\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $name"
done

status=0
timeout 10 "$dist/vorka-$version-Linux-x86_64" /h ff >/dev/null 2>&1 </dev/null || status=$?
[ "$status" -eq 255 ] || fail "the released Linux program: vorka /h ff exited $status, not 255"

for architecture in amd64 arm64; do
  rm -rf "$work/deb" && mkdir -p "$work/deb"
  dpkg-deb -x "$dist/vorka_${version}_$architecture.deb" "$work/deb"
  dpkg-deb -x "$dist/vorka-dbgsym_${version}_$architecture.deb" "$work/deb"
  build_id=$(readelf -n "$work/deb/usr/bin/vorka" | sed -n 's/.*Build ID: //p')
  debug_file=$work/deb/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  [ -n "$build_id" ] && [ -f "$debug_file" ] ||
    fail "vorka-dbgsym ($architecture) holds no debug file for the program's build ID '$build_id'"
done
[ "$failures" -eq 0 ] && ok "the release's artifacts are whole and run"
check_end
