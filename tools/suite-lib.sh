# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The test suites' shared set-up, sourced by tools/test-*.sh:
#   source "$(dirname "$0")/suite-lib.sh"
#   suite_begin NAME
# after which the suite is in the source tree ($source_dir), has a scratch
# folder ($work), counts with ok/fail and ends with suite_end. Whatever way
# the suite ends (its last line, a failure under `set -e`, Ctrl+C, SIGTERM
# or a hang-up), the clean-up ends every process it started: the bounded
# steps' process groups, the processes below the suite, and what the suite
# registered with suite_on_exit (tmux servers and wineservers, which run
# detached from the suite), then removes $work.

suite_name=suite
failures=0
suite_started=$SECONDS
suite_cleanups=()
suite_cleaned=

suite_begin() {
  suite_name=$1
  cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
  source_dir=$PWD
  work=$(mktemp -d "${TMPDIR:-/tmp}/vorka-$suite_name-XXXXXX")
  suite_started=$SECONDS
  trap 'suite_cleanup' EXIT
  trap 'suite_interrupted INT 130' INT
  trap 'suite_interrupted TERM 143' TERM
  trap 'suite_interrupted HUP 129' HUP
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# Prints the summary line and exits 1 when anything failed.
suite_end() {
  echo "$suite_name: $((SECONDS - suite_started)) s"
  if [ "$failures" -ne 0 ]; then
    echo "$suite_name: $failures FAILED"
    exit 1
  fi
  echo "$suite_name: all passed"
  exit 0
}

# A command (one string, run by eval) for the clean-up, run before the
# processes below the suite are ended. Later ones run first.
suite_on_exit() {
  suite_cleanups=("$1" "${suite_cleanups[@]}")
}

# bounded SECONDS STEP COMMAND...: runs the command with a time limit and
# returns its status; when the limit is reached, says which step ran out of
# time. The command runs in a process group of its own (as timeout makes
# it), waited for in the background: an interruption is acted on at once,
# not after the step, and the clean-up ends the whole group.
bounded() {
  local limit=$1 step=$2 pid status
  shift 2
  # Standard input passed on: an asynchronous command would read /dev/null.
  timeout -k 15 "$limit" "$@" <&0 &
  pid=$!
  echo "$pid" >>"$work/.groups"
  status=0
  wait "$pid" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "TIMEOUT: $step: no end within $limit s" >&2
  fi
  return "$status"
}

# build_lock DIR: the lock file of a build directory, for
#   bounded SECONDS STEP flock "$(build_lock DIR)" cmake --build DIR
# Suites that run side by side build some directories alike (the i686
# MinGW-w64 program): two builds at once in one directory would trip over
# each other's files.
build_lock() {
  mkdir -p "$1" && echo "$1/.vorka-build.lock"
}

# Every process below PID, children before their children.
suite_descendants() {
  local parent=$1 child
  for child in $(ps -o pid= --ppid "$parent" 2>/dev/null); do
    echo "$child"
    suite_descendants "$child"
  done
}

# Sends SIGTERM to the processes and process groups given, waits up to 10 s
# for them to end, then kills what is left.
suite_end_processes() {
  local signal target left
  for signal in TERM KILL; do
    for target in "$@"; do kill "-$signal" -- "$target" 2>/dev/null; done
    [ "$signal" = KILL ] && break
    for _ in $(seq 100); do
      left=
      for target in "$@"; do kill -0 -- "$target" 2>/dev/null && left=yes && break; done
      [ -z "$left" ] && return 0
      sleep 0.1
    done
  done
}

suite_cleanup() {
  [ -n "$suite_cleaned" ] && return
  suite_cleaned=yes
  set +e
  trap '' INT TERM HUP  # a second Ctrl+C must not cut the clean-up short
  local command targets=() group session
  for command in "${suite_cleanups[@]}"; do eval "$command"; done
  session=$(ps -o sid= -p $$ | tr -d ' ')
  # The bounded steps' groups that still exist in this session: a number
  # reused by a stranger's process since is not in it.
  if [ -n "${work:-}" ] && [ -f "$work/.groups" ]; then
    for group in $(sort -u "$work/.groups"); do
      [ "$(ps -o sid= -p "$group" 2>/dev/null | tr -d ' ')" = "$session" ] && targets+=("-$group")
    done
  fi
  targets+=($(suite_descendants $$))
  [ "${#targets[@]}" -gt 0 ] && suite_end_processes "${targets[@]}"
  [ -n "${work:-}" ] && rm -rf "$work"
}

suite_interrupted() {
  echo "$suite_name: interrupted (SIG$1), ending its processes" >&2
  suite_cleanup
  trap - EXIT
  exit "$2"
}
