#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The 32-bit side under Wine, in a Wine prefix with Wine's 32-bit side:
# the release's 32-bit VORKA.exe under Wine's 32-bit loader, which
# qemu-i386 emulates (these machines' kernels run no 32-bit code), driven
# by the 64-bit console test driver; the i686 tree's own tests (its ctest:
# every unit case a test, all from one run of the program); and the
# release's 64-bit VORKA.exe. The driver runs here only the cases that the
# 32-bit program alone can show: the 64-bit tree's cases run as that
# tree's ctest (the check windows.x86_64).
#   i686_test.sh PREFIX I686_BUILD X86_64_BUILD DIST
# PREFIX: the Wine prefix with the 32-bit side, for every 32-bit run here,
# the i686 tree's tests included.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
prefix=$1 build_i686=$2 build_x86_64=$3 dist=$4
export VORKA_WINE_PREFIX=$prefix
wine_run=(tests/windows/wine_run.sh --prefix "$prefix" --32-bit-side)
version=$(vorka_version)
started=$SECONDS

# The cases that only the 32-bit program can show: its x87 code in 32-bit
# mode computing at 64-bit precision, with a negative Value's exit status,
# and the console calls' 32-bit calling convention on a small console with
# its deferred scroll and the modes left behind. Not the control event:
# Wine delivers it to a 32-bit process through a signal, and qemu-i386
# (7.2) loses a thread's TLS segment across a signal while another thread
# runs: the emulated process then crashes ("stack smashing detected", a
# segmentation fault, Wine client errors), the program and a control
# process alike. The cross.i686 check shows the same fault on i686 Linux.
driver32_cases=(ConsoleTest.DecimalQuotientKeepsAll64BitsAndANegativeValueAll32
  ConsoleTest.SmallConsoleScrollsLateAndKeepsTheModes)

for bits in 32 64; do
  cpu=$([ "$bits" = 32 ] && echo i686 || echo x86_64)
  mkdir -p "$work/program$bits"
  unzip -q -o "$dist/vorka-$version-Windows-$cpu.zip" VORKA.exe -d "$work/program$bits" ||
    fail "no VORKA.exe in the release's $cpu zip"
done
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  fail "qemu-i386 is not registered with binfmt_misc (tools/binfmt-qemu.sh i386)"
  check_end
fi

# The lines of a log in which Wine or the loader says why a process did not
# start or ended early.
loader_messages() {
  grep -hE '(^|:)err:|^wine: |wine client error|could not load|failed to|qemu' "$@" 2>/dev/null |
    grep -v 'nodrv_CreateWindow' | sort | uniq -c | sort -rn | head -n 12 | sed 's/^ *[0-9]* /   /'
}
# step NAME LIMIT COMMAND...: runs a step with its output in NAME.log and
# NAME.err, its status in NAME.status and its time in NAME.seconds.
step() {
  local name=$1 limit=$2 status=0 from=$SECONDS
  shift 2
  timeout -k 15 "$limit" "$@" >"$work/$name.log" 2>"$work/$name.err" </dev/null || status=$?
  echo "$status" >"$work/$name.status"
  echo "$((SECONDS - from))" >"$work/$name.seconds"
}
status_of() { cat "$work/$1.status" 2>/dev/null || echo none; }
# Says how a step failed: its output, and Wine's or the loader's own
# messages; a time limit reached is named as such.
explain() {
  local name=$1 what=$2
  case "$(status_of "$name")" in
    124 | 137) fail "$what: no end within the step's time limit" ;;
    none) fail "$what: did not run" ;;
    *) fail "$what exited $(status_of "$name")" ;;
  esac
  [ -s "$work/$name.log" ] && tail -n 40 "$work/$name.log" | sed 's/^/   /'
  if [ -s "$work/$name.err" ]; then
    echo "   Wine and the loader said:"
    loader_messages "$work/$name.err"
  fi
}

# The prefix, made anew for every run: it takes seconds (wine_run.sh), and
# a prefix of an earlier run cannot be told from a whole one.
step prefix 600 "${wine_run[@]}" --remake-prefix
if [ "$(status_of prefix)" = 0 ]; then
  ok "Wine prefix with its 32-bit side: $(grep -o 'made in .*' "$work/prefix.err")"
else
  explain prefix "wineboot"
  check_end
fi

# Every run side by side: each waits mostly on its emulated process. The
# i686 tree's tests are the longest.
step unit32 2400 ctest --test-dir "$build_i686" --output-on-failure -j2 &
windows_program="Z:${work//\//\\}\\program32\\VORKA.exe"
filter=$(IFS=:; echo "${driver32_cases[*]}")
step driver32 2400 "${wine_run[@]}" --terminal "$build_x86_64/vorka_console_driver.exe" \
  --gtest_filter="$filter" --emulated "$windows_program" &
step released64 300 "${wine_run[@]}" "$work/program64/VORKA.exe" /h ff &
wait

if [ "$(status_of released64)" = 255 ]; then
  ok "the released 64-bit VORKA.exe /h ff exited 255"
else
  explain released64 "the released 64-bit VORKA.exe /h ff (expected 255)"
fi
# Each named case must have run: a filter that names none passes.
missing=
for case in "${driver32_cases[@]}"; do
  grep -qF "[       OK ] $case " "$work/driver32.log" || missing+=" $case"
done
if [ "$(status_of driver32)" = 0 ] && [ -z "$missing" ]; then
  grep -E '^\[ +(OK|FAILED) +\]' "$work/driver32.log" | sed 's/^/   /'
  ok "console driver on the released 32-bit program: ${#driver32_cases[@]} cases passed"
else
  [ -n "$missing" ] && fail "console driver on the 32-bit program: not passed:$missing"
  explain driver32 "console driver on the 32-bit program"
fi
if [ "$(status_of unit32)" = 0 ]; then
  ok "i686 tree's tests (the unit tests under the 32-bit loader): $(grep -E 'tests passed' "$work/unit32.log")"
else
  explain unit32 "i686 tree's tests under Wine's 32-bit loader"
fi
for name in prefix driver32 unit32 released64; do
  [ -e "$work/$name.seconds" ] && printf '   %s: %s s\n' "$name" "$(cat "$work/$name.seconds")"
done
echo "windows: 32-bit side $((SECONDS - started)) s"
check_end
