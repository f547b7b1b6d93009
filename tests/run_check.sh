#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Runs one check for ctest:
#   run_check.sh NAME EVIDENCE_ROOT [--need TOOL[=PACKAGE]]... -- COMMAND...
# (a TOOL is a command on PATH, or a file given by its absolute path)
#
# - A missing tool, or a command that exits 125 after printing a line
#   "SKIP: why", is a skip (status 125, which ctest reports with the reason).
#   In the full run (VORKA_FULL_RUN=1) a skip fails instead: every check
#   must run there.
# - The check gets a folder of evidence of its own for this run,
#   EVIDENCE_ROOT/NAME/TIME-XXXX, in VORKA_EVIDENCE, for its scratch files
#   and logs, with its output in output.log. It is removed when the check
#   passes or skips and kept when it fails, so that what went wrong can be
#   read afterwards; no other run's folder is ever touched.
# - The check runs in a process namespace of its own: everything it starts,
#   servers that leave their session included (tmux, wineserver), ends with
#   it, by the kernel, also when ctest ends it at its time limit. In its
#   own mount namespace an installed Vorka (program, man page, completions)
#   is hidden, so that what is checked is the tree's own.
set -uo pipefail
if [ "${1:-}" = --isolated ]; then
  isolated=yes
  shift
fi
name=$1
root=$2
shift 2
needs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --need) needs+=("$2"); shift 2 ;;
    *) echo "run_check.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift

# The status and message of a skip, or of its failure in the full run.
skip() {
  if [ "${VORKA_FULL_RUN:-0}" = 1 ]; then
    echo "FAIL: skipped, which the full run allows no check: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 125
}

if [ -z "${isolated:-}" ]; then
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
  # PID 1 of a new process namespace, with /proc of its own; the kernel
  # ends every other process of the namespace when PID 1 ends, and
  # --kill-child ends PID 1 when unshare, ctest's child, is ended. A user
  # without the right to make namespaces (not root, no user namespaces)
  # runs the check as it is, unguarded.
  self=$(realpath "$0")
  for namespaces in "--pid --mount-proc" "--user --map-root-user --pid --mount-proc"; do
    # shellcheck disable=SC2086
    if unshare $namespaces --fork true 2>/dev/null; then
      # shellcheck disable=SC2086
      exec unshare $namespaces --fork --kill-child -- bash "$self" --isolated "$name" "$root" -- "$@"
    fi
  done
  echo "run_check.sh: no process namespace here (not root?): what the check starts may outlive it"
  export VORKA_CHECK_UNGUARDED=yes
fi

# Inside, each measure for a fault it keeps out:
# - /proc of the namespace covers the system's binfmt_misc folder, and the
#   checks of other processors' programs would find no emulator registered
#   (the registrations hold for the whole system): it is mounted again.
# - Shared memory and named semaphores are named after a process, often by
#   its PID, and each check's PIDs start again from 1: two faketime runs in
#   two checks took the same semaphore and hung. A /dev/shm of its own.
# - Programs that write to /tmp on their own, whatever TMPDIR says (Wine's
#   server folders, lintian's scratch files), left files there after the
#   check: a /tmp of its own goes with the check, however it ends. Not
#   where the check's own files lie in /tmp.
# - An installed Vorka (from its package, or `cmake --install`) answered in
#   place of the tree's: the shells' completion loaders look in the
#   system's folders before a test's, and a man page by name finds the
#   system's. Each such file is bound over by /dev/null, empty and not
#   executable, so that no shell runs or reads it.
if [ -z "${VORKA_CHECK_UNGUARDED:-}" ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null
  mount -t tmpfs -o mode=1777 vorka-check-shm /dev/shm 2>/dev/null
  case "$(realpath -m "$root")/:$PWD/:${VORKA_SOURCE:-}/:${VORKA_RELEASE:-}/" in
    /tmp/* | *:/tmp/*) ;;
    *) mount -t tmpfs -o mode=1777 vorka-check-tmp /tmp 2>/dev/null ;;
  esac
  for installed in {/usr,/usr/local}/bin/vorka {/usr,/usr/local}/share/man/man1/vorka.1* \
      {/usr,/usr/local}/share/bash-completion/completions/vorka /etc/bash_completion.d/vorka \
      {/usr,/usr/local}/share/zsh/{vendor-completions,site-functions}/_vorka \
      {/usr,/usr/local}/share/fish/{vendor_completions.d,completions}/vorka.fish \
      /etc/fish/completions/vorka.fish; do
    [ -f "$installed" ] && mount --bind /dev/null "$installed"
  done
fi

mkdir -p "$root/$name" && evidence=$(mktemp -d "$root/$name/$(date +%Y%m%d-%H%M%S)-XXXX") || exit 1
export VORKA_EVIDENCE=$evidence
"$@" 2>&1 | tee "$evidence/output.log"
status=${PIPESTATUS[0]}
case $status in
  0) rm -rf "$evidence" ;;
  125)
    rm -rf "$evidence"
    if [ "${VORKA_FULL_RUN:-0}" = 1 ]; then
      echo "FAIL: skipped, which the full run allows no check"
      status=1
    fi
    ;;
  *) echo "FAILED (status $status); evidence kept in $evidence" ;;
esac
rmdir "$root/$name" 2>/dev/null
exit "$status"
