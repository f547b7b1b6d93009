#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Installs the headless terminal emulator of tests/e2e/emulators (npm
# @xterm/headless, as its lock file pins it) into FOLDER/node_modules, for
# tests/e2e/emulators_test.py. Done again only when the lock file changed.
set -euo pipefail
folder=$1
lock=tests/e2e/emulators/package-lock.json
if [ -d "$folder/node_modules" ] && cmp -s "$lock" "$folder/package-lock.json"; then
  echo "the emulators of $lock are installed in $folder"
  exit 0
fi
mkdir -p "$folder"
# Only what this script puts there.
rm -rf "$folder/node_modules" "$folder/package.json" "$folder/package-lock.json"
cp tests/e2e/emulators/package.json "$lock" "$folder/"
cd "$folder"
timeout 300 npm ci --no-audit --no-fund --loglevel=error
