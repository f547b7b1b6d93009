#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Assembles the web page around a WebAssembly build of the program into one
# static folder, to open from disk or to put on any web server: index.html,
# vorka.js, wasi.js, style.css, its service worker sw.js, its web app
# manifest and icon, the module vorka.wasm, and vorka-wasm.js, the same
# module as base64 for a page opened from file://, where the browser
# fetches nothing; and vorka-node.mjs, which runs the same module under
# Node.js.
#   tools/make-web.sh VORKA_WASM OUT
# OUT is emptied first: a new or empty folder, or one this script made.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tools/output-folder.sh"
source "$source_dir/tools/steps.sh"
steps_trap make-web.sh

[ $# -eq 2 ] || { echo "usage: tools/make-web.sh VORKA_WASM OUT" >&2; exit 2; }
wasm=$(realpath -- "$1")
[ -f "$wasm" ] || { echo "make-web.sh: no module at $1 (build the wasm tree first)" >&2; exit 1; }
out=$(claim_output_folder make-web.sh "$source_dir" "$2") || exit 2

for file in index.html vorka.js wasi.js style.css sw.js manifest.webmanifest icon.svg vorka-node.mjs; do
  cp "$source_dir/web/$file" "$out/"
done
install -m 644 "$wasm" "$out/vorka.wasm"
{
  printf '// vorka.wasm as base64, for a page opened from disk (tools/make-web.sh).\n'
  printf 'globalThis.vorkaWasmBase64 = "'
  base64 -w 0 "$wasm"
  printf '";\n'
} >"$out/vorka-wasm.js"
echo "make-web.sh: the page is in $out"
