#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Assembles the web page around a WebAssembly build of the program into one
# static folder, to open from disk or to put on any web server: index.html,
# vorka.js, wasi.js, style.css, the terminal emulator's xterm.js and
# xterm.css (npm @xterm/xterm as web/package-lock.json pins it), the module
# vorka.wasm, and vorka-wasm.js, the same module as base64 for a page opened
# from file://, where the browser fetches nothing; and vorka-node.mjs, which
# runs the same module under Node.js.
#   tools/make-web.sh [--npm FOLDER] VORKA_WASM OUT
# OUT is emptied first: a new or empty folder, or one this script made.
# The npm packages are installed into FOLDER (OUT.npm beside OUT unless
# given), again only when the lock file changed.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
source "$source_dir/tools/output-folder.sh"
source "$source_dir/tools/steps.sh"
steps_trap make-web.sh

modules=
if [ "${1:-}" = --npm ] && [ $# -ge 2 ]; then
  modules=$(realpath -m -- "$2")
  shift 2
fi
[ $# -eq 2 ] || { echo "usage: tools/make-web.sh [--npm FOLDER] VORKA_WASM OUT" >&2; exit 2; }
wasm=$(realpath -- "$1")
[ -f "$wasm" ] || { echo "make-web.sh: no module at $1 (build the wasm tree first)" >&2; exit 1; }
out=$(claim_output_folder make-web.sh "$source_dir" "$2") || exit 2
modules=${modules:-${out%/}.npm}

lock=$source_dir/web/package-lock.json
# installed.json: the lock file of the last install that ended well, so
# that an install cut short is done again.
if ! cmp -s "$lock" "$modules/installed.json"; then
  # Only what this script puts there.
  rm -rf "$modules/node_modules" "$modules/package.json" "$modules/package-lock.json" \
    "$modules/installed.json"
  mkdir -p "$modules"
  cp "$source_dir/web/package.json" "$lock" "$modules/"
  (cd "$modules" && step 300 npm ci --no-audit --no-fund --loglevel=error)
  cp "$lock" "$modules/installed.json"
fi

cp "$source_dir/web/index.html" "$source_dir/web/vorka.js" "$source_dir/web/wasi.js" \
  "$source_dir/web/style.css" "$source_dir/web/vorka-node.mjs" "$out/"
cp "$modules/node_modules/@xterm/xterm/lib/xterm.js" "$modules/node_modules/@xterm/xterm/css/xterm.css" "$out/"
install -m 644 "$wasm" "$out/vorka.wasm"
{
  printf '// vorka.wasm as base64, for a page opened from disk (tools/make-web.sh).\n'
  printf 'globalThis.vorkaWasmBase64 = "'
  base64 -w 0 "$wasm"
  printf '";\n'
} >"$out/vorka-wasm.js"
echo "make-web.sh: the page is in $out"
