# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The long steps of the tools' scripts, each with a time limit, and Ctrl+C
# that ends a script and everything it started at once (sourced):
#   steps_trap SCRIPT        SIGINT, SIGTERM and SIGHUP end the script, with
#                            status 130, 143 or 129, after the step under
#                            way has ended
#   step SECONDS COMMAND...  runs COMMAND with a time limit
# timeout gives its command a process group of its own, which it ends whole
# at the limit; a terminal's Ctrl+C reaches only the script's group, and
# bash would act on it only once the step had ended. So the script waits
# for the step in the background, where the signal interrupts the wait at
# once, and passes the signal on to timeout, which passes it on to the
# step's whole group (and kills what is left of it after 30 s).
steps_script=
steps_current=
steps_stderr=2

steps_trap() {
  steps_script=$1
  # The script's own standard error, for the message: a trap runs with the
  # redirections of the step it interrupts.
  exec {steps_stderr}>&2
  trap 'steps_stop INT 130 interrupted' INT
  trap 'steps_stop TERM 143 terminated' TERM
  trap 'steps_stop HUP 129 "hung up"' HUP
}

steps_stop() {
  trap '' INT TERM HUP
  echo "$steps_script: $3; ending what it started" >&"$steps_stderr"
  # (under set -e, a failing kill or wait would end the script at once)
  if [ -n "$steps_current" ]; then
    kill -"$1" "$steps_current" 2>/dev/null || true
    wait "$steps_current" 2>/dev/null || true
  fi
  exit "$2"
}

step() {
  local limit=$1 status=0
  shift
  timeout --kill-after=30 "$limit" "$@" &
  steps_current=$!
  wait "$steps_current" || status=$?
  steps_current=
  return "$status"
}
