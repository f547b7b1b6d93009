#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The program's output in real terminal emulators, headless, beside the tmux
# tests of ctest: Emacs's shell buffer in batch mode, the xterm.js emulator
# (npm @xterm/headless, installed with `npm ci` from tests/emulators into a
# temporary folder), and the count of writes under strace. Uses build/vorka,
# building it when it is missing. Exits 1 on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in emacs node npm strace python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is needed (tools/debian-packages.txt)"; exit 1; }
done
if [ ! -x build/vorka ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON
  cmake --build build -j2 --target vorka
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp tests/emulators/package.json tests/emulators/package-lock.json "$work/"
(cd "$work" && timeout 300 npm ci --no-audit --no-fund --loglevel=error)
timeout 900 python3 tests/emulators_e2e.py build/vorka "$work/node_modules"
