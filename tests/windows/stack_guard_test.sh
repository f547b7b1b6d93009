#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# VORKA.exe's entry seeds its stack canaries afresh in every process: the
# program's entry with a stand-in start-up that prints the value
# (tests/windows/stack_guard_probe.cc) runs several times, each in a process
# of its own (under Wine through wine_run.sh, the tree's emulator); every
# value must differ from the unseeded one and from every other run's.
#   stack_guard_test.sh RUNNER... PROBE
set -uo pipefail
runs=3
values=()
failures=0
for run in $(seq "$runs"); do
  output=$(timeout 300 "$@" </dev/null | tr -d '\r') || { echo "FAIL: run $run: $* ended with $?"; exit 1; }
  read -r guard unseeded <<<"$output"
  if ! [[ $guard =~ ^[0-9a-f]{8,16}$ && $unseeded =~ ^[0-9a-f]{8,16}$ ]]; then
    echo "FAIL: run $run printed '$output', not two values"
    exit 1
  fi
  if [ "$guard" = "$unseeded" ]; then
    echo "FAIL: run $run: the canaries hold their unseeded value $unseeded"
    failures=$((failures + 1))
  fi
  values+=("$guard")
done
distinct=$(printf '%s\n' "${values[@]}" | sort -u | wc -l)
if [ "$distinct" -ne "$runs" ]; then
  echo "FAIL: $runs processes gave only $distinct values: ${values[*]}"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "ok: $runs processes, $runs values of the canaries, none the unseeded $unseeded: ${values[*]}"
