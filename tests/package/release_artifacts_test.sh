#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release's artifacts are whole: SHA256SUMS lists and verifies each, the
# Linux program gives its exit status, and each dbgsym package holds the
# debug symbols of its program. (The zips: tests/package/windows_zips_test.sh and
# the Wine check; the standalone programs: tests/package/linux_release_test.sh.)
#   release_artifacts_test.sh DIST
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1
version=$(vorka_version)
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)

if (cd "$dist" && sha256sum --check --strict SHA256SUMS >/dev/null); then
  ok "SHA256SUMS verifies every artifact"
else
  fail "SHA256SUMS does not verify"
fi
expected=("vorka-$version-Linux-x86_64" "vorka-$version-Linux-x86_64-NOTICE.txt"
  "vorka-$version-Linux-aarch64" "vorka-$version-Linux-aarch64-NOTICE.txt"
  "vorka-$version-x86_64-linux-musl.tar.gz" "vorka-$version-aarch64-linux-musl.tar.gz"
  "vorka_${debian_version}_amd64.deb" "vorka_${debian_version}_arm64.deb"
  "vorka-dbgsym_${debian_version}_amd64.deb" "vorka-dbgsym_${debian_version}_arm64.deb"
  "vorka_${version}.orig.tar.gz" "vorka_$debian_version.dsc" "vorka_$debian_version.debian.tar.xz"
  "vorka_${debian_version}_source.changes"
  "vorka-$version-Windows-i686.zip" "vorka-$version-Windows-x86_64.zip"
  "vorka-$version-web.zip"
  "vorka_${debian_version}_amd64.buildinfo" "vorka_${debian_version}_arm64.buildinfo"
  "vorka-$version-sbom.cdx.json")
# These and no others: no binary build's .changes, which only repeats its
# .buildinfo, and no signature of a release made without a key.
if diff -u <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
    <(sed 's/^[0-9a-f]*  //' "$dist/SHA256SUMS" | LC_ALL=C sort) >"$work/names.diff"; then
  ok "SHA256SUMS lists the release's artifacts"
else
  cat "$work/names.diff"
  fail "SHA256SUMS lists other artifacts than the release's (- missing, + not expected)"
fi

status=0
timeout 10 "$dist/vorka-$version-Linux-x86_64" /h ff >/dev/null 2>&1 </dev/null || status=$?
[ "$status" -eq 255 ] || fail "the released Linux program: vorka /h ff exited $status, not 255"

for architecture in amd64 arm64; do
  rm -rf "$work/deb" && mkdir -p "$work/deb"
  dpkg-deb -x "$dist/vorka_${debian_version}_$architecture.deb" "$work/deb"
  dpkg-deb -x "$dist/vorka-dbgsym_${debian_version}_$architecture.deb" "$work/deb"
  build_id=$(readelf -n "$work/deb/usr/bin/vorka" | sed -n 's/.*Build ID: //p')
  debug_file=$work/deb/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  [ -n "$build_id" ] && [ -f "$debug_file" ] ||
    fail "vorka-dbgsym ($architecture) holds no debug file for the program's build ID '$build_id'"
done
# The web page's zip: its folder with the page's files in it, and a notice
# that names the C library linked into its module.
web_files=$(printf "vorka-$version-web/%s\n" NOTICE.txt index.html style.css vorka-wasm.js \
  vorka-node.mjs vorka.js vorka.wasm wasi.js sw.js manifest.webmanifest icon.svg | LC_ALL=C sort)
listed=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' \
  "$dist/vorka-$version-web.zip" | LC_ALL=C sort)
if [ "$listed" = "$web_files" ]; then
  ok "the web page's zip holds its folder: $(tr '\n' ' ' <<<"${web_files//vorka-$version-web\//}")"
else
  fail "the web page's zip holds:"$'\n'"$listed"$'\n'"not:"$'\n'"$web_files"
fi
grep -q 'wasi-libc' <(unzip -p "$dist/vorka-$version-web.zip" "vorka-$version-web/NOTICE.txt") ||
  fail "the web page's notice does not name the C library of its module"
# dpkg's record of each binary build names the packages of this release,
# with their checksums, and the build's environment.
for architecture in amd64 arm64; do
  buildinfo=$dist/vorka_${debian_version}_$architecture.buildinfo
  for name in "vorka_${debian_version}_$architecture.deb" "vorka-dbgsym_${debian_version}_$architecture.deb"; do
    digest=$(sha256sum "$dist/$name" | cut -d' ' -f1)
    grep -Eq "^ $digest [0-9]+ $name\$" "$buildinfo" ||
      fail "$(basename "$buildinfo") does not record $name with its SHA-256"
  done
  grep -qx "Architecture: $architecture" "$buildinfo" && grep -q '^Installed-Build-Depends:' "$buildinfo" ||
    fail "$(basename "$buildinfo") is no record of the $architecture build"
done
[ "$failures" -eq 0 ] && ok "the release's artifacts are whole and run"
check_end
