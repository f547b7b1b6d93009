#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The Windows programs under Wine: the x86-64 unit tests, the console test
# driver and the release's 64-bit program under Wine's 64-bit loader; then the 32-bit program of the release's
# zip and the i686 unit tests under Wine's 32-bit loader, which qemu-i386
# emulates (these machines' kernels run no 32-bit code): few cases, as each
# 32-bit process takes about a minute to start. Wine's console calls work
# only on a terminal, so the Wine steps run inside a tmux session of their
# own, with a Wine prefix kept in the x86-64 build folder between runs.
#   windows_wine.sh I686_BUILD X86_64_BUILD DIST   (builds with tests)
#   windows_wine.sh --clean-up X86_64_BUILD        ends what a run left
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
script=$source_dir/tests/windows_wine.sh
if [ "$1" = --clean-up ]; then
  build_x86_64=$2
elif [ "$1" = --in-terminal ]; then
  build_i686_tests=$2 build_x86_64=$3 program32_dir=$4 program64_dir=$5
else
  build_i686_tests=$1 build_x86_64=$2 dist=$3
fi
wine64=${WINE64:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-$(dirname "$wine64")/wineserver}
# Wine's 32-bit loader (package wine32, architecture i386).
wine32=$(dirname "$wine64")/wine
export WINEPREFIX=$build_x86_64/wine-prefix
# Wine's own error messages stay on (standard error, kept apart in the
# logs): they are what tells why a process could not start.
export WINEDEBUG=fixme-all
# No prompts to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
# qemu-i386 keeps the whole 32-bit address space for the emulated program:
# on some kernels, without a reserved range of that size, something of
# qemu's own lies where Wine's 32-bit loader maps its shared user data, and
# every 32-bit process fails to start ("failed to map the shared user data",
# c0000018), wineboot's included, which then leaves syswow64 empty.
export QEMU_RESERVED_VA=0xffff0000
unset DISPLAY WAYLAND_DISPLAY

# A prefix holds Wine's 32-bit side when syswow64 has its system DLLs.
has_32_bit_side() {
  [ -s "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] &&
    [ -s "$WINEPREFIX/drive_c/windows/syswow64/ntdll.dll" ]
}

# The lines of a log in which Wine or the loader says why a process did not
# start or ended early.
loader_messages() {
  grep -hE '(^|:)err:|^wine: |wine client error|could not load|failed to|qemu' "$@" 2>/dev/null |
    grep -v 'nodrv_CreateWindow' | sort | uniq -c | sort -rn | head -n 12 | sed 's/^ *[0-9]* /   /'
}


# The Wine processes (Wine's loaders and programs, and qemu's emulators
# running them) with this prefix; not the shells and tools that have the
# prefix in their environment too.
prefix_processes() {
  local process
  for process in /proc/[0-9]*; do
    case "$(readlink "$process/exe" 2>/dev/null)" in
      /usr/lib/wine/* | */qemu-*) ;;
      *) continue ;;
    esac
    { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      basename "$process"
  done
}

# A tmux server of this prefix, on a socket in the build folder: a run cut
# short by its time limit leaves it to the clean-up.
tmux_socket=$build_x86_64/wine-terminal.socket
# The tmux server first: its hang-up ends the shell that runs the Wine
# steps, so that none starts after; then the steps' process groups, then
# wineserver -k ends every process of the prefix, the emulated ones too,
# and what is left with this prefix in its environment goes too. A prefix
# whose making was cut short is removed: its contents cannot be told from a
# whole one's.
end_processes() {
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
stop_wine() {
  local file group groups=() left logs=$build_x86_64/wine-logs
  timeout 10 tmux -S "$tmux_socket" kill-server 2>/dev/null
  rm -f "$tmux_socket"
  for file in "$logs"/*.pid; do
    [ -e "$file" ] || continue
    group=$(cat "$file")
    [ "$(ps -o comm= -p "$group" 2>/dev/null)" = timeout ] && groups+=("-$group")
  done
  [ "${#groups[@]}" -gt 0 ] && end_processes "${groups[@]}"
  [ -d "$WINEPREFIX" ] && timeout 60 "$wineserver" -k 2>/dev/null
  mapfile -t left < <(prefix_processes)
  [ "${#left[@]}" -gt 0 ] && end_processes "${left[@]}"
  if [ -e "$logs/prefix.started" ] && [ ! -e "$logs/prefix.status" ]; then
    echo "windows: removing the half-made Wine prefix"
    rm -rf "$WINEPREFIX"
  fi
  return 0
}
if [ "$1" = --clean-up ]; then
  stop_wine
  exit 0
fi

if [ "$1" = --in-terminal ]; then
  logs=$build_x86_64/wine-logs
  cd "$build_x86_64" || exit 1
  run() {
    local name=$1 limit=$2
    shift 2
    local pid status=0
    echo "$SECONDS" >"$logs/$name.started"
    # timeout puts the step in a process group of its own, which the
    # clean-up ends by the number left here: an emulated 32-bit process that
    # is still starting is not yet known to the wineserver.
    timeout -k 15 "$limit" "$@" <&0 >"$logs/$name.log" 2>"$logs/$name.err" &
    pid=$!
    echo "$pid" >"$logs/$name.pid"
    wait "$pid" || status=$?
    echo "$status" >"$logs/$name.status"
  }
  # With the 32-bit loader at hand wineboot sets up the 32-bit side of the
  # prefix too, its 32-bit programs emulated: about 3.5 minutes.
  make_prefix() {
    rm -f "$logs/prefix.status"
    run prefix 1500 "$wine64" wineboot --init
  }
  reused=
  if [ -d "$WINEPREFIX" ]; then
    reused=yes
    echo 0 >"$logs/prefix.status"
  else
    make_prefix
  fi
  run unit 600 "$wine64" "$build_x86_64/vorka_tests.exe"
  run driver 900 "$wine64" "$build_x86_64/vorka_console_driver.exe"
  # The released 64-bit program, from its zip: its silent run's exit status
  # is its value.
  run released64 300 "$wine64" "$program64_dir/VORKA.exe" /h ff
  if [ "${6:-}" = with-32-bit ]; then
    # A 32-bit program must start at all: the program from the zip, its
    # silent run, whose exit status is its value.
    run start32 900 "$wine32" "$program32_dir/VORKA.exe" /b 101
    if [ "$(cat "$logs/start32.status")" != 5 ] && [ -n "$reused" ]; then
      # The prefix of an earlier run does not start it: made again.
      mv "$logs/start32.err" "$logs/start32-old-prefix.err"
      timeout 60 "$wineserver" -k
      rm -rf "$WINEPREFIX"
      make_prefix
      run start32 900 "$wine32" "$program32_dir/VORKA.exe" /b 101
    fi
    if [ "$(cat "$logs/start32.status")" = 5 ]; then
      # The cases that only the 32-bit program can show: its x87 code in
      # 32-bit mode computing at 64-bit precision ("precision", with a
      # negative Value's exit status), and the console calls' 32-bit calling
      # convention on a small console with its deferred scroll and the
      # modes left behind ("small-console"). Not the control event: Wine
      # delivers it to a 32-bit process through a signal, and qemu-i386
      # (7.2) loses a thread's TLS segment across a signal while another
      # thread runs: the emulated process then crashes ("stack smashing
      # detected", a segmentation fault, Wine client errors), the program
      # and a control process alike. the cross.i686 check shows the same
      # fault on i686 Linux.
      # Windows path for the driver's CreateProcess: Wine's drive Z: is /.
      windows_program="Z:${program32_dir//\//\\}\\VORKA.exe"
      run driver32 2400 "$wine64" "$build_x86_64/vorka_console_driver.exe" --emulated --cases precision,small-console \
        "$windows_program"
      run unit32 1800 "$wine32" "$build_i686_tests/vorka_tests.exe" --gtest_brief=1
    fi
  fi
  touch "$logs/done"
  exit 0
fi


source "$source_dir/tests/check_lib.sh"
trap 'stop_wine; [ -z "${VORKA_EVIDENCE:-}" ] && rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
logs=$build_x86_64/wine-logs
# The logs of the last run only; they are copied to the evidence at the end.
rm -rf "$logs" && mkdir -p "$logs"
version=$(vorka_version)
program32_dir=$work/program32 program64_dir=$work/program64
mkdir -p "$program32_dir" "$program64_dir"
unzip -q -o "$dist/vorka-$version-Windows-i686.zip" VORKA.exe -d "$program32_dir" ||
  fail "no VORKA.exe in the release's i686 zip"
unzip -q -o "$dist/vorka-$version-Windows-x86_64.zip" VORKA.exe -d "$program64_dir" ||
  fail "no VORKA.exe in the release's x86_64 zip"
wine_started=$SECONDS
# The 32-bit runs need Wine's 32-bit loader and qemu-i386 registered for
# it. A prefix made while 32-bit processes could not start has an empty
# syswow64 and never runs a 32-bit program (status C0000135): such a prefix
# is made again. Whether a 32-bit program starts is the first 32-bit run.
with_32_bit=
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  fail "qemu-i386 is not registered with binfmt_misc (tools/binfmt-qemu.sh i386)"
else
  with_32_bit=with-32-bit
  if [ -d "$WINEPREFIX" ] && ! has_32_bit_side; then
    echo "   the Wine prefix has no 32-bit side (syswow64 without its DLLs): made again"
    timeout 60 "$wineserver" -k 2>/dev/null
    rm -rf "$WINEPREFIX"
  fi
fi
[ -d "$WINEPREFIX" ] && echo "   the Wine prefix of an earlier run, with its 32-bit side"
rm -f "$tmux_socket"
if ! timeout 10 tmux -S "$tmux_socket" -f /dev/null new-session -d -x 120 -y 40 \
     "bash '$script' --in-terminal '$build_i686_tests' '$build_x86_64' '$program32_dir' '$program64_dir' $with_32_bit"; then
  fail "tmux: no terminal for the Wine part"
fi
# The steps' own limits add up to far more than the 10 to 20 minutes they
# take; ctest's limit on the whole check comes first.
while [ ! -e "$logs/done" ] && timeout 10 tmux -S "$tmux_socket" has-session 2>/dev/null; do
  sleep 1
done
if [ ! -e "$logs/done" ]; then
  step=$(ls -t "$logs"/*.started 2>/dev/null | head -n 1)
  fail "the Wine part did not finish; it was at the step \"$(basename "${step:-none}" .started)\""
fi
stop_wine

  status_of() { cat "$logs/$1.status" 2>/dev/null || echo none; }
  # Says how a step failed: its output, and Wine's or the loader's own
  # messages; a time limit reached is named as such.
  explain() {
    local name=$1 what=$2
    case "$(status_of "$name")" in
      124 | 137) fail "$what: no end within the step's time limit" ;;
      none) fail "$what: did not run" ;;
      *) fail "$what exited $(status_of "$name")" ;;
    esac
    if [ -s "$logs/$name.log" ]; then
      tail -n 40 "$logs/$name.log" | sed 's/^/   /'
    fi
    if [ -s "$logs/$name.err" ]; then
      echo "   Wine and the loader said:"
      loader_messages "$logs/$name.err"
    fi
  }
  if [ "$(status_of prefix)" = 0 ]; then
    ok "Wine prefix ready"
  else
    explain prefix "wineboot"
  fi
  if [ "$(status_of unit)" = 0 ]; then
    ok "unit tests: $(grep -E '^\[  PASSED  \]' "$logs/unit.log")"
  else
    explain unit "unit tests under Wine"
  fi
  if [ "$(status_of released64)" = 255 ]; then
    ok "the released 64-bit VORKA.exe /h ff exited 255"
  else
    explain released64 "the released 64-bit VORKA.exe /h ff (expected 255)"
  fi
  if [ "$(status_of driver)" = 0 ]; then
    sed 's/^/   /' "$logs/driver.log"
    ok "console driver: $(tail -n 1 "$logs/driver.log")"
  else
    explain driver "console driver under Wine"
  fi
  if [ -n "$with_32_bit" ]; then
    if [ "$(status_of start32)" = 5 ]; then
      ok "a 32-bit program starts: VORKA.exe /b 101 under the 32-bit loader exited 5"
    else
      # Every further 32-bit run would fail the same way: they are left out.
      explain start32 "the 32-bit program under Wine's 32-bit loader (VORKA.exe /b 101, expected 5)"
      if ! has_32_bit_side; then
        echo "   the prefix has no 32-bit side (syswow64 without its DLLs); the next run makes it again"
      fi
    fi
    if [ "$(status_of start32)" = 5 ]; then
      echo "   the 32-bit program from the zip:"
      if [ "$(status_of driver32)" = 0 ]; then
        sed 's/^/   /' "$logs/driver32.log"
        ok "console driver on the 32-bit program: $(tail -n 1 "$logs/driver32.log")"
      else
        explain driver32 "console driver on the 32-bit program"
      fi
      if [ "$(status_of unit32)" = 0 ]; then
        ok "i686 unit tests: $(grep -E '^\[  PASSED  \]' "$logs/unit32.log")"
      else
        explain unit32 "i686 unit tests under Wine's 32-bit loader"
      fi
    fi
  fi
  for step in prefix unit driver released64 start32 driver32 unit32; do
    if [ -e "$logs/$step.status" ] && [ -e "$logs/$step.started" ]; then
      printf '   %s: %s s\n' "$step" "$(($(stat -c %Y "$logs/$step.status") - $(stat -c %Y "$logs/$step.started")))"
    fi
  done

echo "windows: Wine part $((SECONDS - wine_started)) s"
cp -r "$logs" "$work/wine-logs"
check_end
