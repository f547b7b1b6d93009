#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The web page's check (tests/e2e/web_page_test.py) on a stand-in for
# vorka.wasm that replays the native program's screens for the check's own
# command tails (tests/e2e/web_standin.py): the page, its WASI host and
# tools/make-web.sh, without a WebAssembly build of the program. The page
# is assembled twice: first around a stand-in with no recordings, which
# tells the consoles' sizes that the page gives in this browser, then
# around one with the screens of those sizes.
#   tests/e2e/web_standin_test.sh NATIVE_VORKA AXE_NODE_MODULES
# Exit status: 0 passed, 1 failed, 125 skipped.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
[ $# -eq 2 ] || { echo "usage: tests/e2e/web_standin_test.sh NATIVE_VORKA AXE_NODE_MODULES" >&2; exit 2; }
native=$(realpath -- "$1")
axe=$2
# Debian's python3, which has python3-selenium, whatever python3 comes first on PATH.
python=/usr/bin/python3

"$python" tests/e2e/web_standin.py "$native" "$work/blank.wasm" </dev/null ||
  { echo "FAIL: the stand-in module without recordings was not built"; exit 1; }
timeout 600 tools/make-web.sh "$work/blank.wasm" "$work/page" ||
  { echo "FAIL: tools/make-web.sh did not assemble the page"; exit 1; }
"$python" tests/e2e/web_page_test.py --recordings "$work/page" >"$work/recordings.txt"
case $? in
  0) ;;
  125) cat "$work/recordings.txt"; exit 125 ;;
  *) cat "$work/recordings.txt"; echo "FAIL: the page's consoles could not be learned"; exit 1 ;;
esac
"$python" tests/e2e/web_standin.py "$native" "$work/standin.wasm" <"$work/recordings.txt" ||
  { echo "FAIL: the stand-in module was not built"; exit 1; }
timeout 600 tools/make-web.sh "$work/standin.wasm" "$work/page" ||
  { echo "FAIL: tools/make-web.sh did not assemble the page"; exit 1; }
# The screenshots beside the rest, also in a folder of lib.sh's own.
VORKA_EVIDENCE=$work "$python" tests/e2e/web_page_test.py "$work/page" "$axe"
