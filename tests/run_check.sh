#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Runs one check for ctest:
#   run_check.sh NAME ROOT [--need TOOL[=PACKAGE]]... -- COMMAND...
# (a TOOL is a command on PATH, or a file given by its absolute path)
# The check gets a folder of its own, ROOT/evidence/NAME, in VORKA_EVIDENCE
# (made empty first) for its scratch files and logs. It is removed when the
# check passes or skips, and kept when it fails or is cut short, so that what
# went wrong can be read afterwards.
# A missing tool, or a command that exits 125 after printing a line
# "SKIP: why", is a skip: the reason goes to ROOT/skipped/NAME, where the
# run's summary (tests/run_summary.sh) finds it. VORKA_CHECKS, when set,
# replaces ROOT, and VORKA_CHECK_PREFIX goes before NAME: a ctest run of
# another build tree, started by a check, reports into the same folders.
set -uo pipefail
name=${VORKA_CHECK_PREFIX:-}$1
root=${VORKA_CHECKS:-$2}
shift 2
needs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --need) needs+=("$2"); shift 2 ;;
    *) echo "run_check.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift
evidence=$root/evidence/$name
skip_record=$root/skipped/$name
mkdir -p "$root/evidence" "$root/skipped"
rm -f "$skip_record"
# The evidence folder is this script's own: made here, under ROOT, for NAME.
rm -rf "$evidence" && mkdir -p "$evidence"

skip() {
  echo "SKIP: $*"
  echo "$*" >"$skip_record"
  rm -rf "$evidence"
  exit 125
}

for need in "${needs[@]}"; do
  tool=${need%%=*}
  package=${need#*=}
  if [ "${tool#/}" != "$tool" ]; then
    [ -e "$tool" ] && continue
  elif command -v "$tool" >/dev/null; then
    continue
  fi
  skip "$tool is not installed (Debian package $package; tools/setup-debian.sh --all installs it)"
done

export VORKA_EVIDENCE=$evidence
# Every process of the check carries the run's folder in its environment,
# detached servers too (tmux, wineserver): the summary ends any that is
# still running after the checks, such as those of a check that ctest ended
# at its time limit.
export VORKA_CHECK_RUN=$root
"$@" 2>&1 | tee "$evidence/output.log"
status=${PIPESTATUS[0]}
case $status in
  0) rm -rf "$evidence" ;;
  125)
    reason=$(sed -n 's/^SKIP: //p' "$evidence/output.log" | tail -n 1)
    echo "${reason:-the check gave no reason}" >"$skip_record"
    rm -rf "$evidence"
    ;;
  *) echo "FAILED (status $status); evidence kept in $evidence" ;;
esac
exit "$status"
