#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The Windows side: builds VORKA.exe with MinGW-w64 for i686 (the program
# users get, and its zip) and for x86-64 (the test build), inspects the i686
# program file, and runs the unit tests and the console test driver under
# Wine's 64-bit loader. Then the 32-bit program itself, taken from the zip,
# and the i686 unit tests run under Wine's 32-bit loader, which qemu-i386
# emulates (these machines' kernels run no 32-bit code): few cases, as each
# 32-bit process takes about a minute to start. Wine's console calls work
# only on a terminal, so the Wine part runs inside a tmux session of its own,
# with a Wine prefix of its own in the build directory. Every step is
# bounded in time; exits 1 on any failure.
# Build directories: build-mingw-i686 (the program and its zip, as users get
# them), build-mingw-i686-tests, build-mingw-x86_64.
set -uo pipefail
source "$(dirname "$0")/suite-lib.sh"
cd "$(dirname "$0")/.."
source_dir=$PWD
build_i686=$source_dir/build-mingw-i686
build_i686_tests=$source_dir/build-mingw-i686-tests
build_x86_64=$source_dir/build-mingw-x86_64
# Where the 32-bit runs find the program: unpacked from the zip.
program32_dir=$build_i686/from-zip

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

# Inside the tmux terminal: set up the prefix, run both test programs and
# leave their output (.log), Wine's messages (.err) and exit statuses
# (.status) in the log directory.
if [ "${1:-}" = "--in-terminal" ]; then
  logs=$2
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
  run unit 600 "$wine64" ./vorka_tests.exe
  run driver 900 "$wine64" ./vorka_console_driver.exe
  if [ "${3:-}" = with-32-bit ]; then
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
      # and a control process alike. tools/test-cross.sh shows the same
      # fault on i686 Linux.
      # Windows path for the driver's CreateProcess: Wine's drive Z: is /.
      windows_program="Z:${program32_dir//\//\\}\\VORKA.exe"
      run driver32 2400 "$wine64" ./vorka_console_driver.exe --emulated --cases precision,small-console \
        "$windows_program"
      run unit32 1800 "$wine32" "$build_i686_tests/vorka_tests.exe" --gtest_brief=1
    fi
  fi
  touch "$logs/done"
  exit 0
fi

suite_begin windows
# The Wine processes (Wine's loaders and programs, and qemu's emulators
# running them) with this suite's Wine prefix; not this shell and the other
# tools that have the prefix in their environment too.
prefix_processes() {
  local process
  for process in /proc/[0-9]*; do
    case "$(readlink "$process/exe" 2>/dev/null)" in
      /usr/lib/wine/* | */qemu-*) ;;
      *) continue ;;
    esac
    tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      basename "$process"
  done
}
tmux_socket=vorka-windows-$$
# The tmux server first: its hang-up ends the shell that runs the Wine
# steps, so that none starts after; then wineserver -k ends every process
# of the prefix, the emulated ones too. A prefix whose making was cut short
# is removed: its contents cannot be told from a whole one's.
stop_wine() {
  local file group groups=() left
  timeout 10 tmux -L "$tmux_socket" kill-server 2>/dev/null
  for file in "${logs:-/nonexistent}"/*.pid; do
    [ -e "$file" ] || continue
    group=$(cat "$file")
    [ "$(ps -o comm= -p "$group" 2>/dev/null)" = timeout ] && groups+=("-$group")
  done
  [ "${#groups[@]}" -gt 0 ] && suite_end_processes "${groups[@]}"
  [ -d "$WINEPREFIX" ] && timeout 60 "$wineserver" -k 2>/dev/null
  # An emulated process that its parent started just before it was ended
  # may be in none of these groups and not yet the wineserver's: what is
  # left with this prefix in its environment goes too.
  mapfile -t left < <(prefix_processes)
  [ "${#left[@]}" -gt 0 ] && suite_end_processes "${left[@]}"
  if [ -n "${logs:-}" ] && [ -e "$logs/prefix.started" ] && [ ! -e "$logs/prefix.status" ]; then
    echo "windows: removing the half-made Wine prefix"
    rm -rf "$WINEPREFIX"
  fi
  return 0
}
# One run at a time in this tree: a second one waits, rather than take the
# prefix and the build directories from under the first. Only the run that
# holds the lock may end the prefix's Wine processes.
mkdir -p "$build_x86_64"
exec 8>"$build_x86_64/.suite-lock"
if ! bounded 3600 "waiting for another run of this suite in $source_dir" flock 8; then
  exit 1
fi
suite_on_exit stop_wine

echo "-- build"
build() {
  local dir=$1 toolchain=$2 tests=$3 name
  name=$(basename "$dir")
  if bounded 1200 "configuring $name" flock "$(build_lock "$dir")" cmake -S . -B "$dir" -G Ninja \
       -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="$source_dir/$toolchain" \
       -DVORKA_BUILD_TESTS="$tests" >"$work/$name-configure.log" 2>&1 &&
     bounded 3600 "building $name" flock "$(build_lock "$dir")" cmake --build "$dir" -j2 \
       >"$work/$name-build.log" 2>&1; then
    ok "$name"
  else
    cat "$work/$name-configure.log" "$work/$name-build.log"
    fail "$name"
    echo "windows: stopped, the builds failed"
    exit 1
  fi
}
build "$build_i686" cmake/toolchain-mingw-i686.cmake OFF
build "$build_i686_tests" cmake/toolchain-mingw-i686.cmake ON
build "$build_x86_64" cmake/toolchain-mingw-x86_64.cmake ON

# The zip that users get, and the program unpacked from it for the 32-bit
# runs: cpack strips the program once more on the way, so the file in the
# zip is not byte for byte the one the build left.
rm -rf "$program32_dir" "$build_i686"/*.zip && mkdir -p "$program32_dir"
if (cd "$build_i686" && bounded 600 "cpack" cpack -G ZIP >"$work/cpack.log" 2>&1) &&
   bounded 60 "unpacking the zip" python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract("VORKA.exe", sys.argv[2])' \
     "$(ls "$build_i686"/*.zip | head -n 1)" "$program32_dir"; then
  ok "VORKA.exe unpacked from $(basename "$(ls "$build_i686"/*.zip)")"
else
  cat "$work/cpack.log"
  fail "the zip of the i686 program"
fi

echo "-- the i686 program file"
program=$build_i686/VORKA.exe
objdump=i686-w64-mingw32-objdump
headers=$(bounded 60 "objdump" $objdump -f -p "$program")
grep -q 'file format pei-i386' <<<"$headers" && ok "objdump: pei-i386" || fail "objdump: not pei-i386"
grep -Eq 'Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" && ok "objdump: PE32" ||
  fail "objdump: not PE32"
grep -Eq 'Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)' <<<"$headers" && ok "objdump: console subsystem" ||
  fail "objdump: not the console subsystem"
# Static linking: the system's own DLLs only, no compiler runtime.
dlls=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | sort -u)
foreign=$(grep -Eiv '^(kernel32|msvcrt|ucrtbase|ole32|api-ms-win-crt-[a-z0-9-]+)\.dll$' <<<"$dlls")
if [ -z "$foreign" ]; then
  ok "imports only system DLLs: $(tr '\n' ' ' <<<"$dlls")"
else
  fail "imports DLLs that are not the system's: $(tr '\n' ' ' <<<"$foreign")"
fi
if bounded 120 "drawing the icon" python3 res/make_icon.py "$work/icon.ico" && cmp -s "$work/icon.ico" res/vorka.ico; then
  ok "res/vorka.ico is what res/make_icon.py draws"
else
  fail "res/vorka.ico differs from what res/make_icon.py draws"
fi
if bounded 120 "checking the i686 program file" python3 tools/check_windows_exe.py "$program" --icon res/vorka.ico >"$work/check.log" 2>&1; then
  ok "resources and headers: $(grep -c '^ok' "$work/check.log") checks"
else
  cat "$work/check.log"
  fail "tools/check_windows_exe.py $program"
fi
# The checker must tell a 64-bit program file from a 32-bit one.
if bounded 120 "checking the x86-64 program file" python3 tools/check_windows_exe.py "$build_x86_64/VORKA.exe" >"$work/check64.log" 2>&1; then
  fail "tools/check_windows_exe.py takes the x86-64 build for PE32"
elif grep -q '^FAIL PE32' "$work/check64.log"; then
  ok "tools/check_windows_exe.py rejects the x86-64 build as PE32+"
else
  cat "$work/check64.log"
  fail "tools/check_windows_exe.py fails the x86-64 build for another reason"
fi

echo "-- under Wine, in a tmux terminal"
logs=$work/wine
mkdir -p "$logs"
wine_started=$SECONDS
# The 32-bit runs need Wine's 32-bit loader and qemu-i386 registered for
# it. A prefix made while 32-bit processes could not start has an empty
# syswow64 and never runs a 32-bit program (status C0000135): such a prefix
# is made again. Whether a 32-bit program starts is the first 32-bit run.
with_32_bit=
if [ ! -x "$wine32" ]; then
  fail "no Wine 32-bit loader at $wine32 (package wine32)"
elif ! bash tools/binfmt-qemu.sh i386; then
  fail "qemu-i386 cannot be registered with binfmt_misc"
else
  with_32_bit=with-32-bit
  if [ -d "$WINEPREFIX" ] && ! has_32_bit_side; then
    echo "   the Wine prefix has no 32-bit side (syswow64 without its DLLs): made again"
    timeout 60 "$wineserver" -k 2>/dev/null
    rm -rf "$WINEPREFIX"
  fi
fi
if [ ! -x "$wine64" ]; then
  fail "no Wine 64-bit loader at $wine64"
else
  [ -d "$WINEPREFIX" ] && echo "   the Wine prefix of an earlier run, with its 32-bit side"
  # The Wine steps' own limits add up to about 2 hours; far more than the
  # 15 to 20 minutes they take.
  if ! timeout 10 tmux -L "$tmux_socket" -f /dev/null new-session -d -x 120 -y 40 \
       "bash '$source_dir/tools/test-windows.sh' --in-terminal '$logs' $with_32_bit"; then
    fail "tmux: no terminal for the Wine part"
  fi
  deadline=$((SECONDS + 9000))
  while [ ! -e "$logs/done" ] && [ $SECONDS -lt $deadline ] &&
        timeout 10 tmux -L "$tmux_socket" has-session 2>/dev/null; do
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
  for step in prefix unit driver start32 driver32 unit32; do
    if [ -e "$logs/$step.status" ] && [ -e "$logs/$step.started" ]; then
      printf '   %s: %s s\n' "$step" "$(($(stat -c %Y "$logs/$step.status") - $(stat -c %Y "$logs/$step.started")))"
    fi
  done
fi

echo "windows: Wine part $((SECONDS - wine_started)) s"
suite_end
