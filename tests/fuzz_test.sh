#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Runs a libFuzzer target for SECONDS from its seed corpus:
#   fuzz_test.sh PROGRAM CORPUS SECONDS
# A crash, leak, hang or sanitizer finding fails; the input that caused it is
# kept in the evidence folder. New inputs go to a scratch corpus there: the
# committed seeds stay as they are.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
program=$1 corpus=$2 seconds=$3
mkdir -p "$work/scratch" "$work/findings"
status=0
timeout -k 15 $((seconds * 3 + 300)) "$program" -max_total_time="$seconds" -timeout=60 \
  -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/scratch" "$corpus" \
  >"$work/fuzz.log" 2>&1 || status=$?
grep -Ev '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$work/fuzz.log" | tail -n 40
rm -rf "$work/scratch"
if [ "$status" -ne 0 ]; then
  fail "$(basename "$program") (status $status); the input is kept in $work/findings"
fi
check_end
