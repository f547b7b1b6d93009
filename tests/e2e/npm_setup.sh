#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Installs the npm packages of a check, as the lock file in PACKAGE_FOLDER
# pins them, into FOLDER/node_modules: tests/e2e/emulators (the headless
# terminal emulator @xterm/headless, for tests/e2e/emulators_test.py) or
# tests/e2e/web (axe-core, for tests/e2e/web_page_test.py). Done again only
# when the lock file changed, or the last install did not end well.
#   tests/e2e/npm_setup.sh PACKAGE_FOLDER FOLDER
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/e2e/npm_setup.sh PACKAGE_FOLDER FOLDER" >&2; exit 2; }
package=$1 folder=$2
lock=$package/package-lock.json
# installed.json: the lock file of the last install that ended well.
if cmp -s "$lock" "$folder/installed.json"; then
  echo "the packages of $lock are installed in $folder"
  exit 0
fi
mkdir -p "$folder"
# Only what this script puts there.
rm -rf "$folder/node_modules" "$folder/package.json" "$folder/package-lock.json" \
  "$folder/installed.json"
cp "$package/package.json" "$lock" "$folder/"
(cd "$folder" && timeout 300 npm ci --no-audit --no-fund --loglevel=error)
cp "$lock" "$folder/installed.json"
