#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Every script under tools/ answers --help and -h with its usage text and
# does nothing else: status 0, the text on standard output, nothing on
# standard error, no file made, and no program run (strace follows every
# process it starts) but the shell and the text tools that print the text.
# A script that took --help for an argument would start its builds, ask
# sudo or install packages.
#   tests/package/tools_help_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (strace missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")
command -v strace >/dev/null || skip "no strace here"

# What printing a usage text may run.
allowed='^(env|bash|sh|sed|cat|dirname|realpath)$'
count=0
for script in tools/*.sh; do
  [ -x "$script" ] || continue  # sourced, not run (tools/steps.sh and the like)
  for option in --help -h; do
    count=$((count + 1))
    label="$script $option"
    here=$work/cwd && rm -rf "$here" && mkdir -p "$here/home"
    status=0
    (cd "$here" && HOME=$here/home timeout 60 strace -f -qq -e trace=execve -e signal=none \
      -o "$work/trace" "$source_dir/$script" "$option" >"$work/out" 2>"$work/err" </dev/null) || status=$?
    [ "$status" -eq 0 ] || fail "$label: status $status"
    [ -s "$work/out" ] || fail "$label: no usage text on standard output"
    [ -s "$work/err" ] && fail "$label: wrote to standard error: $(head -n 3 "$work/err")"
    made=$(cd "$here" && find . -mindepth 1 ! -path ./home)
    [ -z "$made" ] || fail "$label: made files: $made"
    programs=$(sed -n 's/^[0-9]* *execve("\([^"]*\)".*= 0$/\1/p' "$work/trace" | sed 's|.*/||' |
      grep -Ev "$allowed" | grep -vxF "$(basename "$script")" | sort -u | paste -sd' ')
    [ -z "$programs" ] || fail "$label: ran $programs"
  done
done
[ "$count" -gt 0 ] || fail "no scripts under tools/"
[ "$failures" -eq 0 ] && ok "every script under tools/ prints its usage for --help and -h, and starts nothing"
check_end
