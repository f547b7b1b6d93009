#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Builds Vorka and runs every test: the native build with GCC and with Clang
# (warnings as errors), then each further suite under tools/test-*.sh.
# Ctrl+C or a failure ends every process of the run (tools/suite-lib.sh).
set -euo pipefail
source "$(dirname "$0")/suite-lib.sh"
suite_begin all

# The Windows suite spends most of its time waiting on emulated 32-bit
# processes, one core's worth: it runs beside everything else. When the run
# ends early, the suite gets SIGTERM and time to end its Wine processes and
# its terminal itself.
windows_log=$work/windows.log
timeout -k 30 14400 bash tools/test-windows.sh >"$windows_log" 2>&1 &
windows_pid=$!
stop_windows_suite() {
  kill -TERM -- "-$windows_pid" 2>/dev/null || return 0
  for _ in $(seq 1200); do
    kill -0 "$windows_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$windows_pid" 2>/dev/null
  return 0
}
suite_on_exit stop_windows_suite

build() {
  local dir=$1 compiler=$2
  bounded 600 "configuring $dir" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORKA_WERROR=ON -DVORKA_BUILD_TESTS=ON -DCMAKE_CXX_COMPILER="$compiler"
  bounded 3600 "building $dir" cmake --build "$dir" -j2
}

build build g++
build build-clang clang++
bounded 3600 "the tests in build" ctest --test-dir build --output-on-failure --timeout 900
bounded 1800 "the unit tests in build-clang" \
  ctest --test-dir build-clang --output-on-failure --timeout 900 -R unit

echo "== native builds and tests: $((SECONDS - suite_started)) s"

for suite in tools/test-*.sh; do
  [ -e "$suite" ] || continue
  [ "$suite" = tools/test-windows.sh ] && continue
  echo "== $suite"
  started=$SECONDS
  bounded 7200 "$suite" bash "$suite"
  echo "== $suite: $((SECONDS - started)) s"
done

echo "== tools/test-windows.sh (run beside the others)"
windows_status=0
wait "$windows_pid" || windows_status=$?
cat "$windows_log"
[ "$windows_status" -eq 124 ] && echo "TIMEOUT: tools/test-windows.sh: no end within 14400 s"
echo "== all suites: $((SECONDS - suite_started)) s"
# The suites run as root: none may leave the system changed. A shell's
# completion dump, renamed onto /dev/null, once made it a regular file,
# which breaks every later program that writes there.
if [ ! -c /dev/null ]; then
  echo "FAIL: /dev/null is no longer a character device"
  exit 1
fi
[ "$windows_status" -eq 0 ] || exit "$windows_status"
