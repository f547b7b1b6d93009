#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds Vorka and runs every test: the native build with GCC and with Clang
# (warnings as errors), then each further suite under tools/test-*.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Windows suite spends most of its time waiting on emulated 32-bit
# processes, one core's worth: it runs beside everything else.
windows_log=$(mktemp)
bash tools/test-windows.sh >"$windows_log" 2>&1 &
windows_pid=$!
# At a normal end the suite is over and kill finds nothing: no failure.
trap 'kill "$windows_pid" 2>/dev/null || true; rm -f "$windows_log"' EXIT
started=$SECONDS

build() {
  local dir=$1 compiler=$2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON -DVORKA_BUILD_TESTS=ON \
    -DCMAKE_CXX_COMPILER="$compiler"
  cmake --build "$dir" -j2
}

build build g++
build build-clang clang++
ctest --test-dir build --output-on-failure --timeout 900
ctest --test-dir build-clang --output-on-failure --timeout 900 -R unit

echo "== native builds and tests: $((SECONDS - started)) s"

for suite in tools/test-*.sh; do
  [ -e "$suite" ] || continue
  [ "$suite" = tools/test-windows.sh ] && continue
  echo "== $suite"
  suite_started=$SECONDS
  bash "$suite"
  echo "== $suite: $((SECONDS - suite_started)) s"
done

echo "== tools/test-windows.sh (run beside the others)"
windows_status=0
wait "$windows_pid" || windows_status=$?
cat "$windows_log"
echo "== all suites: $((SECONDS - started)) s"
[ "$windows_status" -eq 0 ] || exit "$windows_status"
