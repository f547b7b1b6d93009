#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Writes the notice of the web page's folder: what the page holds besides
# Vorka's own code, with the versions (the npm package's, the Debian
# package's of this machine) and the licences: Vorka's (LICENSE), the
# terminal emulator's (npm @xterm/xterm: xterm.js, xterm.css) and the WASI C
# library's copyright file (its code is linked into vorka.wasm).
#   tools/make-web-notice.sh XTERM_PACKAGE OUTFILE
# XTERM_PACKAGE is the installed npm package's folder (node_modules/@xterm/xterm).
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
[ $# -eq 2 ] || { echo "usage: tools/make-web-notice.sh XTERM_PACKAGE OUTFILE" >&2; exit 2; }
xterm=$1 outfile=$2
fail() { echo "make-web-notice.sh: $*" >&2; exit 1; }
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
xterm_version=$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$xterm/package.json" | head -n 1)
[ -n "$xterm_version" ] && [ -f "$xterm/LICENSE" ] || fail "no npm package @xterm/xterm in $xterm"
libc=/usr/share/doc/wasi-libc/copyright
libc_version=$(dpkg-query -W -f '${Version}' wasi-libc 2>/dev/null) && [ -f "$libc" ] ||
  fail "the Debian package wasi-libc is not installed"
{
  echo "The Vorka web page $version: third-party code and licences"
  echo
  echo "vorka.wasm is Vorka, linked with the WASI C library (Debian package"
  echo "wasi-libc $libc_version). xterm.js and xterm.css are the terminal emulator of"
  echo "the npm package @xterm/xterm $xterm_version. The rest (index.html, vorka.js,"
  echo "vorka-wasm.js, wasi.js, style.css) is Vorka's own."
  for part in "Vorka|LICENSE" "@xterm/xterm $xterm_version|$xterm/LICENSE" \
      "wasi-libc $libc_version (its Debian copyright file)|$libc"; do
    echo
    echo "==============================================================================="
    echo "${part%%|*}"
    echo "==============================================================================="
    echo
    cat "${part#*|}"
  done
} >"$outfile"
