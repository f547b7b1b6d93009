#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Ctrl+C ends a running release or package build at once, and everything
# it started with it: each script runs in a session of its own, as from a
# terminal; once its build is under way (a compiler or a packaging tool
# runs in the session) the script's process group gets SIGINT, as a
# terminal sends it. The script must then end with a status that is not 0,
# and no process of the session may be left.
#   tests/package/interrupt_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (a tool missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")
for tool in setsid ps dpkg-buildpackage cmake; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done

session=
# Whether a child of this check runs: not yet waited for, but no zombie.
running() { local state; state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]; }
# The processes of the session, one "pid command" a line.
session_processes() { ps -e -o sid=,pid=,comm= | awk -v sid="$1" '$1 == sid {print $2, $3}'; }
end_session() {
  [ -n "$session" ] || return 0
  session_processes "$session" | awk '{print $1}' | xargs -r kill -KILL 2>/dev/null
  session=
}
# What this check started ends with it, also when it is cut short; this
# trap takes the place of lib.sh's, which removes a scratch folder of
# its own.
trap 'end_session; [ -n "${VORKA_EVIDENCE:-}" ] || rm -rf "$work"' EXIT
trap 'end_session; exit 130' INT
trap 'end_session; exit 143' TERM

# name | command, from an empty folder | a process that shows the build under way
cases=(
  "release.sh|$source_dir/tools/release.sh --allow-dirty --builds builds dist|cc1plus"
  "build-deb.sh|env DEB_BUILD_OPTIONS=nocheck $source_dir/tools/build-deb.sh amd64 deb|cc1plus"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name command sign <<<"$entry"
  folder=$work/$name
  mkdir -p "$folder"
  read -r -a words <<<"$command"
  (cd "$folder" && exec setsid "${words[@]}") >"$work/$name.log" 2>&1 </dev/null &
  script=$!
  # setsid runs the script in its own process (a background process of a
  # script leads no process group, so setsid need not fork), as the
  # session's leader.
  session=$script
  started=no
  for _ in $(seq 600); do
    if session_processes "$session" | grep -qw "$sign"; then started=yes; break; fi
    running "$script" || break
    sleep 0.5
  done
  if [ "$started" = no ]; then
    tail -n 20 "$work/$name.log"
    fail "$name: no $sign came up within 300 s"
    end_session
    continue
  fi
  kill -INT -- "-$session"
  status=
  for _ in $(seq 120); do
    if ! running "$script"; then
      wait "$script"
      status=$?
      break
    fi
    sleep 0.5
  done
  if [ -z "$status" ]; then
    fail "$name: still running 60 s after Ctrl+C"
  elif [ "$status" -eq 0 ]; then
    fail "$name: ended with status 0 after Ctrl+C"
  fi
  # What timeout kills only after its grace time would show here.
  left=
  for _ in $(seq 20); do
    left=$(session_processes "$session")
    [ -z "$left" ] && break
    sleep 0.5
  done
  if [ -n "$left" ]; then
    fail "$name: processes left 10 s after it ended:"$'\n'"$left"
  elif [ -n "$status" ] && [ "$status" -ne 0 ]; then
    ok "$name: Ctrl+C during the build ends it with status $status, and all it started"
  fi
  end_session
done
check_end
