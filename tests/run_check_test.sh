#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The runner of the checks (tests/run_check.sh) and the run's summary
# (tests/run_summary.sh), on checks made up for the purpose: what each
# outcome leaves, and that a full run fails on a skip and names it.
set -uo pipefail
source "$(dirname "$0")/check_lib.sh"
root=$work/checks
run_check=$source_dir/tests/run_check.sh
summary=$source_dir/tests/run_summary.sh
# The runner's own setting, from the ctest run that runs this check, must
# not leak into the runs below.
unset VORKA_CHECKS VORKA_CHECK_PREFIX VORKA_FULL_RUN

bash "$summary" begin "$root" >/dev/null || fail "summary begin"

# name | options and command | expected status | evidence kept? | skip reason (empty: none)
while IFS='|' read -r name command expected evidence reason; do
  [ -z "$name" ] && continue
  status=0
  eval "bash \"\$run_check\" $name \"\$root\" $command" >"$work/$name.out" 2>&1 || status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, not $expected"
  if [ "$evidence" = kept ]; then
    [ -f "$root/evidence/$name/output.log" ] || fail "$name: no evidence kept"
    grep -q "evidence kept in $root/evidence/$name" "$work/$name.out" ||
      fail "$name: does not say where the evidence is"
  else
    [ ! -e "$root/evidence/$name" ] || fail "$name: evidence left behind"
  fi
  if [ -n "$reason" ]; then
    grep -qF -- "$reason" "$root/skipped/$name" 2>/dev/null || fail "$name: skip reason not recorded"
  else
    [ ! -e "$root/skipped/$name" ] || fail "$name: recorded as skipped"
  fi
done <<'CASES'
passes|-- sh -c 'echo hello >"$VORKA_EVIDENCE/file"'|0|gone|
fails|-- sh -c 'echo broken >"$VORKA_EVIDENCE/file"; exit 1'|1|kept|
times-out|-- sh -c 'exit 124'|124|kept|
missing-tool|--need no-such-tool-here=a-package -- true|125|gone|no-such-tool-here is not installed (Debian package a-package
skips-itself|-- sh -c 'echo "SKIP: no terminal here"; exit 125'|125|gone|no terminal here
present-tool|--need sh=dash -- true|0|gone|
CASES

# The summary names the skips and the evidence; only a full run fails on a skip.
output=$(bash "$summary" end "$root") || fail "the summary of a run with skips failed outside a full run"
for expected in "missing-tool: no-such-tool-here is not installed" "skips-itself: no terminal here" \
    "fails: $root/evidence/fails" "times-out: $root/evidence/times-out"; do
  grep -qF -- "$expected" <<<"$output" || fail "the summary does not say '$expected':"$'\n'"$output"
done
status=0
output=$(VORKA_FULL_RUN=1 bash "$summary" end "$root") || status=$?
[ "$status" -ne 0 ] || fail "a full run with skips passed"
grep -q "allows no skip" <<<"$output" || fail "the full run's summary does not say why it failed"

# A process that a check leaves running, as a tmux server would, is ended
# by the summary, which fails.
bash "$summary" begin "$root" >/dev/null
bash "$run_check" leaves-one "$root" -- sh -c 'setsid sleep 300 </dev/null >/dev/null 2>&1 &' >/dev/null
sleep 0.5
status=0
output=$(bash "$summary" end "$root") || status=$?
[ "$status" -ne 0 ] || fail "the summary passed a run that left a process running"
grep -q "sleep 300" <<<"$output" || fail "the summary does not name the process left running:"$'\n'"$output"
# Found by the run's mark in its environment, as the summary finds it: a
# "sleep 300" of someone else's elsewhere on the machine is none of ours.
grep -lzxF "VORKA_CHECK_RUN=$root" /proc/[0-9]*/environ 2>/dev/null | grep -q . &&
  fail "the process left running was not ended"

# A clean run: the summary passes a full run.
bash "$summary" begin "$root" >/dev/null
bash "$run_check" passes "$root" -- true >/dev/null
VORKA_FULL_RUN=1 bash "$summary" end "$root" >/dev/null || fail "a full run with no skip failed"
[ "$failures" -eq 0 ] && ok "the runner and the summary report every outcome"
check_end
