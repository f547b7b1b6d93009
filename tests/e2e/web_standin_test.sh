#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The web page's check (tests/e2e/web_page_test.py) on a stand-in for
# vorka.wasm that replays the native program's bytes for the check's own
# command tails (tests/e2e/web_standin.py): the page, its WASI host and
# tools/make-web.sh, without a WebAssembly build of the program.
#   tests/e2e/web_standin_test.sh NATIVE_VORKA NPM_FOLDER
# NPM_FOLDER keeps the page's npm packages from one run to the next
# (tools/make-web.sh --npm).
# Exit status: 0 passed, 1 failed, 125 skipped.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
[ $# -eq 2 ] || { echo "usage: tests/e2e/web_standin_test.sh NATIVE_VORKA NPM_FOLDER" >&2; exit 2; }
native=$(realpath -- "$1")
npm_folder=$2
# Debian's python3, which has python3-selenium, whatever python3 comes first on PATH.
python=/usr/bin/python3

mapfile -t tails < <("$python" tests/e2e/web_page_test.py --tails)
[ "${#tails[@]}" -gt 0 ] || { echo "FAIL: the page's check names no tails"; exit 1; }
"$python" tests/e2e/web_standin.py "$native" "$work/standin.wasm" "${tails[@]}" ||
  { echo "FAIL: the stand-in module was not built"; exit 1; }
timeout 600 tools/make-web.sh --npm "$npm_folder" "$work/standin.wasm" "$work/page" ||
  { echo "FAIL: tools/make-web.sh did not assemble the page"; exit 1; }
# The screenshots beside the rest, also in a folder of lib.sh's own.
VORKA_EVIDENCE=$work "$python" tests/e2e/web_page_test.py "$work/page"
