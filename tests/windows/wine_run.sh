#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Runs a Windows program of a MinGW build tree under Wine, in the tree's own
# Wine prefix: the tree's CMAKE_CROSSCOMPILING_EMULATOR, through which ctest
# lists and runs the GoogleTest cases.
#   wine_run.sh --prefix DIR [--32-bit-side] [--terminal] PROGRAM [ARGUMENTS...]
#   wine_run.sh --prefix DIR [--32-bit-side] --make-prefix | --remake-prefix
# VORKA_WINE_PREFIX, when set, names the prefix instead of --prefix.
# A 32-bit program runs under Wine's 32-bit loader, which qemu-i386
# emulates on these machines, a 64-bit one under wine64, as its header says.
# --32-bit-side: the prefix has Wine's 32-bit side, which 32-bit programs
# need. --terminal: Wine's console calls work only on a terminal, so the
# program runs in a tmux pane of its own (a private tmux server on a socket
# in the build tree), its output and exit status relayed back.
# --make-prefix makes the prefix when it is missing, half-made or without
# the 32-bit side it should have; a run does the same first, as ctest lists
# the cases before any test, its fixture included, runs. --remake-prefix
# makes it again in any case.
set -uo pipefail
prefix= bits=64 terminal= make_prefix=
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) prefix=$2; shift 2 ;;
    --32-bit-side) bits=32; shift ;;
    --terminal) terminal=yes; shift ;;
    --make-prefix) make_prefix=yes; shift ;;
    --remake-prefix) make_prefix=again; shift ;;
    *) break ;;
  esac
done
# A prefix outside the tree, for a tree made anew with every release: the
# prefix's minutes of making are spent once.
prefix=${VORKA_WINE_PREFIX:-$prefix}
if [ -z "$prefix" ] || { [ -z "$make_prefix" ] && [ $# -eq 0 ]; }; then
  echo "usage: wine_run.sh --prefix DIR [--32-bit-side] [--terminal] PROGRAM [ARGUMENTS...] | --make-prefix" >&2
  exit 2
fi
wine64=${WINE64:-/usr/lib/wine/wine64}
wine_dir=$(dirname "$wine64")
wineserver=$wine_dir/wineserver
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEPREFIX=$prefix
# Wine's own error messages stay on (standard error): they tell why a
# process could not start.
export WINEDEBUG=fixme-all
# No prompts to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
# qemu-i386 keeps a reserved range of the 32-bit address space for the
# emulated program: on some kernels, without one, something of qemu's own
# lies where Wine's 32-bit loader maps its shared user data (0x7ffe0000),
# and every 32-bit process fails to start ("failed to map the shared user
# data", c0000018), wineboot's included, which then leaves syswow64 empty.
# The range ends 32 MiB above the program's 2 GiB: with 1 MiB the loader
# finds no room for its shared user data either, 8 MiB were enough. No
# more than that: the loader reserves all it can above 2 GiB, in halves
# down to 64 KiB blocks, and qemu (7.2) answers most of those "no replace"
# mappings with one elsewhere, found by a search of its page table down
# from the address asked for, which the loader gives back: some 65,000
# probes either way, whose searches cross up to 2 GiB with all 4 GiB
# reserved (40 s of every 32-bit process's start) and no more than 32 MiB
# with this range (3 s).
export QEMU_RESERVED_VA=0x82000000
unset DISPLAY WAYLAND_DISPLAY TMUX
# The wineserver stays this long after its last process: the cases of a
# ctest run, one process each, share it instead of starting one each.
linger=${VORKA_WINESERVER_LINGER:-30}
# No step runs unbounded, whatever the caller's limit.
limit=${VORKA_WINE_TIMEOUT:-1800}

# Wine's 32-bit DLLs (PE files), where Debian and other systems keep them.
wine_32_bit_dlls() {
  local dir
  for dir in ${WINE_32_BIT_DLLS:-} /usr/lib/i386-linux-gnu/wine/i386-windows \
      "$wine_dir/../i386-windows" /usr/lib/wine/i386-windows /usr/lib32/wine/i386-windows; do
    [ -s "$dir/kernel32.dll" ] && { (cd "$dir" && pwd -P); return 0; }
  done
  return 1
}

# The prefix is whole when wineboot finished and its server wrote it out.
made_mark=$prefix/.made-by-wineboot
has_32_bit_side() {
  [ -s "$prefix/drive_c/windows/syswow64/kernel32.dll" ] && [ -s "$prefix/drive_c/windows/syswow64/ntdll.dll" ]
}
prefix_ready() {
  [ -e "$made_mark" ] && { [ "$bits" = 64 ] || has_32_bit_side; }
}

# One maker at a time; runs beside it wait until the prefix is whole. The
# lock's descriptor is closed for Wine: a wineserver that stays must not
# keep it.
ensure_prefix() {
  exec 8>"$prefix.lock"
  if ! timeout "$limit" flock 8; then
    echo "wine_run.sh: no lock on $prefix.lock within $limit s" >&2
    return 1
  fi
  local status=0
  [ "$make_prefix" = again ] && rm -f "$made_mark"
  if ! prefix_ready; then
    if [ -d "$prefix" ]; then
      if [ "$make_prefix" = again ]; then
        echo "wine_run.sh: the Wine prefix $prefix is made again" >&2
      elif [ ! -e "$made_mark" ]; then
        echo "wine_run.sh: the Wine prefix $prefix is half-made: made again" >&2
      else
        echo "wine_run.sh: the Wine prefix $prefix has no 32-bit side (syswow64 without its DLLs): made again" >&2
      fi
      timeout 60 "$wineserver" -k 8>&- 2>/dev/null
      rm -rf "$prefix"
    fi
    local started=$SECONDS
    # wineboot's own 32-bit side is emulated 32-bit setup under qemu-i386,
    # which the programs here need nothing of but its DLLs: qemu is told
    # to start no program (there is no such processor), so wineboot finds
    # no 32-bit process and goes on without it. A prefix for 32-bit
    # programs then gets the one thing of that side they need: Wine's
    # 32-bit DLLs in syswow64, linked to Wine's own files as wineboot would
    # copy them.
    QEMU_CPU=none-such timeout "$limit" "$wine64" wineboot --init 8>&- || status=$?
    # The registry is on disk when the server has ended.
    timeout 120 "$wineserver" -w 8>&- || status=$?
    if [ "$status" = 0 ] && [ "$bits" = 32 ]; then
      local dlls
      if dlls=$(wine_32_bit_dlls); then
        mkdir -p "$prefix/drive_c/windows/syswow64" &&
          cp -rsf "$dlls/." "$prefix/drive_c/windows/syswow64/" || status=$?
      else
        echo "wine_run.sh: no folder of Wine's 32-bit DLLs (package wine32:i386)" >&2
        status=1
      fi
    fi
    if [ "$status" = 0 ] && { [ "$bits" = 64 ] || has_32_bit_side; }; then
      touch "$made_mark"
      echo "wine_run.sh: Wine prefix made in $((SECONDS - started)) s" >&2
    else
      echo "wine_run.sh: wineboot failed (status $status) or left no 32-bit side" >&2
      status=1
    fi
  fi
  flock -u 8
  exec 8>&-
  return "$status"
}

if [ -n "$make_prefix" ]; then
  ensure_prefix
  exit
fi
ensure_prefix || exit 1
# The loader by the program's machine, from its PE header: i386 (14C) is
# the 32-bit loader's.
machine=
if [ -r "$1" ]; then
  pe_offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$1" | tr -d ' ')
fi
loader=$wine64
[ "$machine" = 014c ] && loader=$wine_dir/wine
# A server that stays for the next case; none is started when one runs.
timeout 10 "$wineserver" -p"$linger" 2>/dev/null

if [ -z "$terminal" ]; then
  exec timeout -k 10 "$limit" "$loader" "$@"
fi

# The pane runs a script of this run's own, in a folder of the build tree;
# the folder, the tmux server and what runs in it go with the run, also
# when it is cut off.
terminals=$(dirname "$prefix")/wine-terminals
mkdir -p "$terminals"
run_dir=$(mktemp -d "$terminals/run-XXXXXX") || exit 1
socket=$run_dir/tmux.socket
end_terminal() {
  timeout 10 tmux -S "$socket" kill-server 2>/dev/null
  rm -rf "$run_dir"
}
relay() {
  cat "$run_dir/out" 2>/dev/null
  cat "$run_dir/err" >&2 2>/dev/null
}
trap 'relay; end_terminal; exit 143' TERM
trap 'relay; end_terminal; exit 130' INT
trap 'relay; end_terminal; exit 129' HUP
# Now and then Wine's loader finds the address of its shared user data
# taken as a process starts (the console's host among them, and the
# program then has no console): that start is made once more.
{
  printf 'cd %q || exit 1\n' "$PWD"
  printf 'for attempt in 1 2; do\n'
  printf '  timeout -k 10 %q' "$limit"
  printf ' %q' "$loader" "$@"
  printf ' >%q 2>%q\n' "$run_dir/out" "$run_dir/err"
  printf '  status=$?\n'
  printf '  grep -q "failed to map the shared user data" %q || break\n' "$run_dir/err"
  printf 'done\n'
  printf 'echo $status >%q.part && mv %q.part %q\n' "$run_dir/status" "$run_dir/status" "$run_dir/status"
  printf 'tmux -S %q wait-for -S ended\n' "$socket"
} >"$run_dir/run.sh"
if ! timeout 10 tmux -S "$socket" -f /dev/null new-session -d -x 120 -y 40 "bash $(printf %q "$run_dir/run.sh")"; then
  echo "wine_run.sh: tmux: no terminal for $1" >&2
  end_terminal
  exit 1
fi
# Until the pane says it ended, or the server is gone.
timeout "$((limit + 30))" tmux -S "$socket" wait-for ended 2>/dev/null
relay
status=$(cat "$run_dir/status" 2>/dev/null || echo 1)
[ -e "$run_dir/status" ] || echo "wine_run.sh: the terminal ended before $1 did" >&2
end_terminal
exit "$status"
