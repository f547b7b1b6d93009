#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The start and the end of a ctest run of the checks (the fixture "run"):
#   run_summary.sh begin ROOT   forgets the last run's skips and evidence
#   run_summary.sh end ROOT     lists what was skipped, with the reasons, and
#                               the folders of evidence that failed checks left
# With VORKA_FULL_RUN=1 (the full run, and so CI) a skip fails the run: every
# check must have run. The checks run as root and must leave the system as
# they found it; /dev/null is the one thing here that a slip has broken.
set -uo pipefail
root=${VORKA_CHECKS:-$2}
case $1 in
  begin)
    # Only the two folders that run_check.sh makes in ROOT.
    rm -rf "$root/skipped" "$root/evidence"
    mkdir -p "$root/skipped" "$root/evidence"
    exit 0
    ;;
  end) ;;
  *) echo "usage: run_summary.sh begin|end ROOT" >&2; exit 2 ;;
esac

status=0
mapfile -t skipped < <(cd "$root/skipped" 2>/dev/null && ls)
mapfile -t kept < <(cd "$root/evidence" 2>/dev/null && ls)
if [ "${#skipped[@]}" -gt 0 ]; then
  echo "Skipped checks:"
  for name in "${skipped[@]}"; do
    echo "  $name: $(cat "$root/skipped/$name")"
  done
  if [ "${VORKA_FULL_RUN:-0}" = 1 ]; then
    echo "FAIL: the full run allows no skip; tools/setup-debian.sh --all installs every tool"
    status=1
  fi
fi
if [ "${#kept[@]}" -gt 0 ]; then
  echo "Checks that failed or were cut short, and their evidence:"
  for name in "${kept[@]}"; do
    echo "  $name: $root/evidence/$name"
  done
fi
# Processes that the checks left running: they carry the run's folder in
# their environment (tests/run_check.sh).
mapfile -t leftovers < <(grep -lzxF "VORKA_CHECK_RUN=$root" /proc/[0-9]*/environ 2>/dev/null |
  sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx "$$")
if [ "${#leftovers[@]}" -gt 0 ]; then
  echo "FAIL: the checks left processes running; ending them:"
  ps -o pid=,args= -p "$(IFS=,; echo "${leftovers[*]}")" | sed 's/^/  /'
  kill -TERM "${leftovers[@]}" 2>/dev/null
  sleep 2
  # Only those that still carry the mark: a number may be another's by now.
  for pid in "${leftovers[@]}"; do
    grep -qzxF "VORKA_CHECK_RUN=$root" "/proc/$pid/environ" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  done
  status=1
fi
if [ ! -c /dev/null ]; then
  echo "FAIL: /dev/null is no longer a character device"
  status=1
fi
[ "$status" -eq 0 ] && [ "${#skipped[@]}" -eq 0 ] && [ "${#kept[@]}" -eq 0 ] &&
  echo "every check ran; no evidence left"
exit "$status"
