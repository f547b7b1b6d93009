#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Writes the notice of the web page's folder: what the page holds, with the
# version of the WASI C library (the Debian package's of this machine),
# whose code is linked into vorka.wasm, and the licences: Vorka's (LICENSE)
# and the C library's copyright file.
#   tools/make-web-notice.sh OUTFILE
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
[ $# -eq 1 ] || { echo "usage: tools/make-web-notice.sh OUTFILE" >&2; exit 2; }
outfile=$1
fail() { echo "make-web-notice.sh: $*" >&2; exit 1; }
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
libc=/usr/share/doc/wasi-libc/copyright
libc_version=$(dpkg-query -W -f '${Version}' wasi-libc 2>/dev/null) && [ -f "$libc" ] ||
  fail "the Debian package wasi-libc is not installed"
{
  echo "The Vorka web page $version: third-party code and licences"
  echo
  echo "vorka.wasm is Vorka, linked with the WASI C library (Debian package"
  echo "wasi-libc $libc_version). The rest (index.html, vorka.js, vorka-wasm.js,"
  echo "wasi.js, style.css, sw.js, manifest.webmanifest, icon.svg, vorka-node.mjs)"
  echo "is Vorka's own."
  for part in "Vorka|LICENSE" "wasi-libc $libc_version (its Debian copyright file)|$libc"; do
    echo
    echo "==============================================================================="
    echo "${part%%|*}"
    echo "==============================================================================="
    echo
    cat "${part#*|}"
  done
} >"$outfile"
