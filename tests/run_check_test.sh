#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The runner of the checks (tests/run_check.sh), on checks made up for the
# purpose: the status and evidence of each outcome, a skip that fails the
# full run, processes that end with their check however it ends, and an
# installed Vorka hidden from the check.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
root=$work/evidence
run_check=$source_dir/tests/run_check.sh
# The full run's setting, from the ctest run that runs this check, must not
# leak into the runs below.
unset VORKA_FULL_RUN

# name | options and command | full run? | expected status | evidence kept? | expected output
while IFS='|' read -r name command full expected evidence said; do
  [ -z "$name" ] && continue
  status=0
  VORKA_FULL_RUN=$full eval "bash \"\$run_check\" $name \"\$root\" $command" >"$work/$name.out" 2>&1 ||
    status=$?
  [ "$status" = "$expected" ] || fail "$name: status $status, not $expected"
  kept=$(find "$root/$name" -name output.log 2>/dev/null | head -n 1)
  if [ "$evidence" = kept ]; then
    [ -n "$kept" ] || fail "$name: no evidence kept"
    grep -qF "evidence kept in $(dirname "${kept:-none}")" "$work/$name.out" ||
      fail "$name: does not say where the evidence is"
  else
    [ ! -e "$root/$name" ] || fail "$name: evidence left behind"
  fi
  grep -qF -- "$said" "$work/$name.out" || fail "$name: does not say \"$said\":"$'\n'"$(cat "$work/$name.out")"
done <<'CASES'
passes|-- sh -c 'echo hello >"$VORKA_EVIDENCE/file"; echo passed'|0|0|gone|passed
fails|-- sh -c 'echo broken >"$VORKA_EVIDENCE/file"; exit 1'|0|1|kept|FAILED (status 1)
times-out|-- sh -c 'exit 124'|0|124|kept|FAILED (status 124)
missing-tool|--need no-such-tool-here=a-package -- true|0|125|gone|SKIP: no-such-tool-here is not installed (Debian package a-package
missing-tool-full-run|--need no-such-tool-here=a-package -- true|1|1|gone|FAIL: skipped, which the full run allows no check: no-such-tool-here
skips-itself|-- sh -c 'echo "SKIP: no terminal here"; exit 125'|0|125|gone|SKIP: no terminal here
skips-itself-full-run|-- sh -c 'echo "SKIP: no terminal here"; exit 125'|1|1|gone|FAIL: skipped, which the full run allows no check
present-tool|--need sh=dash -- sh -c 'echo ran'|0|0|gone|ran
CASES

# Another run's evidence, of this check or another, stays.
mkdir -p "$root/fails/earlier-run"
echo kept >"$root/fails/earlier-run/output.log"
bash "$run_check" fails "$root" -- sh -c 'exit 0' >/dev/null
bash "$run_check" passes "$root" -- true >/dev/null
[ -s "$root/fails/earlier-run/output.log" ] || fail "a run removed an earlier run's evidence"

# What a check starts ends with it, however it ends: when it passes, and
# when its runner is killed at a time limit, as ctest does. The leftovers
# carry a mark of this run in their arguments; a namespace of the check's
# own shows only its processes, so pgrep sees nothing of other checks.
mark=vorka-run-check-$$-$RANDOM
leftovers() { pgrep -f -- "$mark" >/dev/null; }
bash "$run_check" leaves-a-server "$root" -- sh -c \
  "setsid bash -c 'exec -a $mark-a sleep 300' </dev/null >/dev/null 2>&1 &" >/dev/null
sleep 0.5
leftovers && fail "a process that a passing check left running outlived it"
timeout -s KILL 5 bash "$run_check" killed "$root" -- sh -c \
  "setsid bash -c 'exec -a $mark-b sleep 300' </dev/null >/dev/null 2>&1 & sleep 300" >/dev/null
sleep 0.5
leftovers && fail "a process of a check whose runner was killed outlived it"
pkill -f -- "$mark"

# An installed program and completions are hidden inside the check. The
# installation here is made in a mount namespace of this test's own, so
# that the machine's folders stay as they are.
if unshare --mount true 2>/dev/null; then
  status=0
  unshare --mount --propagation private bash -c '
    mount -t tmpfs none /usr/local/bin && mkdir -p /etc/fish &&
      mount -t tmpfs none /etc/fish || exit 3
    mkdir -p /etc/fish/completions
    printf "#!/bin/sh\necho installed\n" >/usr/local/bin/vorka && chmod +x /usr/local/bin/vorka
    echo "complete -c vorka -a installed" >/etc/fish/completions/vorka.fish
    bash "$1" hides "$2" -- sh -c "
      if command -v vorka >/dev/null; then echo \"installed vorka visible\"; exit 1; fi
      if [ -s /etc/fish/completions/vorka.fish ]; then echo \"installed completion read\"; exit 1; fi"
  ' - "$run_check" "$root" >"$work/hides.out" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "an installed Vorka is seen by a check (status $status):"$'\n'"$(cat "$work/hides.out")"
else
  fail "no mount namespace for the installed-program case (run as root)"
fi

# The emulators registered with binfmt_misc are seen from inside, as the
# checks of other processors' programs ask.
if [ -e /proc/sys/fs/binfmt_misc/status ]; then
  bash "$run_check" binfmt "$root" -- test -e /proc/sys/fs/binfmt_misc/status >"$work/binfmt.out" 2>&1 ||
    fail "binfmt_misc is not seen inside a check"
fi

# What a check leaves in /dev/shm or /tmp is its own: another check beside
# it never sees it, nor does the machine after it. (Its /tmp is the
# machine's where its evidence lies in /tmp, as this test's own may.)
folders=(/dev/shm)
case "$(realpath -m "$root")/" in /tmp/*) ;; *) folders+=(/tmp) ;; esac
for folder in "${folders[@]}"; do
  left=$folder/$mark-left
  bash "$run_check" writer "$root" -- sh -c "echo x >$left && sleep 2" >/dev/null 2>&1 &
  writer=$!
  sleep 0.5
  bash "$run_check" reader "$root" -- sh -c "[ ! -e $left ]" >"$work/reader.out" 2>&1 ||
    fail "a check sees what another check beside it put in $folder"
  wait "$writer" || fail "the check writing into $folder failed"
  if [ -e "$left" ]; then
    rm -f "$left"
    fail "what a check put in $folder outlived it"
  fi
done

[ "$failures" -eq 0 ] && ok "the runner reports every outcome and its checks leave nothing behind"
check_end
