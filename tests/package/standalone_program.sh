#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Checks a standalone Linux program (the static musl build):
#   tests/package/standalone_program.sh PROGRAM CPU     CPU: x86_64 or aarch64
# - an ELF program for CPU, statically linked (no interpreter, and no shared
#   library needed: the dynamic section of a static-pie program serves only
#   its own start-up's relocation), stripped (no symbol table), at most 64 KiB;
# - it runs and gives the exit statuses of a table of cases (standard output
#   not a terminal: nothing is drawn). A program for another processor runs
#   through qemu-CPU-static.
# Exit status: 0 passed, 1 failed, 125 a tool is missing (prints SKIP).
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 PROGRAM x86_64|aarch64" >&2; exit 2; }
program=$1 cpu=$2
max_bytes=65536

case $cpu in
  x86_64) machine="Advanced Micro Devices X86-64" ;;
  aarch64) machine=AArch64 ;;
  *) echo "$0: unknown processor $cpu" >&2; exit 2 ;;
esac
command -v readelf >/dev/null || { echo "SKIP: readelf (binutils) is missing"; exit 125; }
runner=()
if [ "$(uname -m)" != "$cpu" ]; then
  command -v "qemu-$cpu-static" >/dev/null || { echo "SKIP: qemu-$cpu-static is missing"; exit 125; }
  runner=("qemu-$cpu-static")
fi

failures=0
fail() { echo "FAIL: $program: $*"; failures=$((failures + 1)); }

[ -f "$program" ] || { echo "FAIL: no program $program"; exit 1; }
header=$(readelf -h "$program" 2>&1) || { echo "FAIL: $program is not an ELF file"; exit 1; }
grep -q "Machine: *$machine\$" <<<"$header" || fail "not a program for $cpu: $(grep Machine: <<<"$header")"
segments=$(readelf -lW "$program")
grep -Eq '^ *INTERP ' <<<"$segments" && fail "not statically linked (it has an interpreter)"
grep -q '(NEEDED)' <(readelf -dW "$program") && fail "not statically linked (it needs shared libraries)"
sections=$(readelf -SW "$program")
grep -Eq '\] \.symtab ' <<<"$sections" && fail "not stripped (it has a symbol table)"
grep -Eq '\] \.debug_' <<<"$sections" && fail "not stripped (it has debug sections)"
bytes=$(stat -c %s "$program")
[ "$bytes" -le "$max_bytes" ] || fail "$bytes bytes, more than $max_bytes"

# arguments, exit status
cases=(
  "/h ff|255"
  "-5|251"
  "101 /b|5"
  "/?|0"
  "|0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r arguments expected <<<"$entry"
  status=0
  # shellcheck disable=SC2086  # the arguments of the case, split at blanks
  timeout 60 "${runner[@]}" "$program" $arguments >/dev/null 2>&1 </dev/null || status=$?
  [ "$status" -eq "$expected" ] || fail "'vorka $arguments' exited $status, expected $expected"
done

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "ok: $program: $cpu, static, stripped, $bytes bytes; ${#cases[@]} runs with the expected status"
