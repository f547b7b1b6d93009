#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# What tools/build-deb.sh asks of dpkg-buildpackage: for each setting of
# DEB_BUILD_OPTIONS, DEB_BUILD_PROFILES and the architecture, the build
# profiles and build options that the build gets, with nocheck in either
# bringing the other, and the changelog and the date left alone. A stand-in
# dpkg-buildpackage, first on PATH, writes down what it was given:
#   tests/package/build_deb_options_test.sh
# (tests/package/deb_same_bytes_test.sh builds the packages for real.)
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")  # the shells and builds below change folders

for tool in dpkg dpkg-parsechangelog git; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: no $tool here"
    exit 125
  fi
done

native=$(dpkg --print-architecture)
other=arm64
[ "$native" = arm64 ] && other=amd64

# The stand-in: its arguments, the options, the profiles and the date as
# it sees them, and whether the changelog is the committed one; then a
# package where dpkg-buildpackage leaves it.
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-buildpackage" <<EOF
#!/usr/bin/env bash
profiles=
for argument in "\$@"; do
  case \$argument in -P*) profiles=\${argument#-P} ;; esac
done
{
  echo "profiles=\$profiles"
  echo "options=\${DEB_BUILD_OPTIONS-}"
  echo "date=\${SOURCE_DATE_EPOCH-unset}"
  cmp -s debian/changelog "$PWD/debian/changelog" && echo "changelog=as committed"
} >"$work/record"
touch ../vorka_0_all.deb
EOF
chmod +x "$work/bin/dpkg-buildpackage"

# Cases: architecture (native or other), DEB_BUILD_OPTIONS,
# DEB_BUILD_PROFILES, then the profiles and the options that the build gets.
cases=(
  "native||||"
  "native|parallel=2|||parallel=2"
  "native|nocheck||nocheck|nocheck"
  "native|parallel=2 nocheck||nocheck|parallel=2 nocheck"
  "native||nocheck|nocheck|nocheck"
  "native|parallel=2|noudeb nocheck|noudeb,nocheck|parallel=2 nocheck"
  "native||noudeb||"
  "other|||nocheck|nocheck"
  "other|nocheck|nocheck|nocheck|nocheck"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r where options profiles expected_profiles expected_options <<<"$entry"
  architecture=$native
  [ "$where" = other ] && architecture=$other
  rm -f "$work/record"
  env -u SOURCE_DATE_EPOCH PATH="$work/bin:$PATH" DEB_BUILD_OPTIONS="$options" \
    DEB_BUILD_PROFILES="$profiles" timeout 120 tools/build-deb.sh "$architecture" "$work/out" \
    >"$work/log" 2>&1
  if [ ! -f "$work/record" ]; then
    echo "FAIL: build-deb.sh $architecture with options '$options', profiles '$profiles' did not build:"
    cat "$work/log"
    failures=$((failures + 1))
    continue
  fi
  expected="profiles=$expected_profiles
options=$expected_options
date=unset
changelog=as committed"
  if [ "$(cat "$work/record")" != "$expected" ]; then
    echo "FAIL: build-deb.sh $architecture with options '$options', profiles '$profiles' gives"
    sed 's/^/  /' "$work/record"
    echo "  not"
    sed 's/^/  /' <<<"$expected"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && ok "build-deb.sh passes the options and profiles for nocheck and cross builds"

check_end
