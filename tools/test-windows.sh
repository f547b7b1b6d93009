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
export WINEDEBUG=-all
# No prompts to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Inside the tmux terminal: set up the prefix, run both test programs and
# leave their output and exit statuses in the log directory.
if [ "${1:-}" = "--in-terminal" ]; then
  logs=$2
  cd "$build_x86_64" || exit 1
  run() {
    local name=$1 limit=$2
    shift 2
    timeout "$limit" "$wine64" "$@" >"$logs/$name.log" 2>&1
    echo $? >"$logs/$name.status"
  }
  # With the 32-bit loader at hand wineboot sets up the 32-bit side of the
  # prefix too, its 32-bit programs emulated: about 3.5 minutes.
  run prefix 600 wineboot --init
  run unit 300 ./vorka_tests.exe
  run driver 300 ./vorka_console_driver.exe
  if [ "${3:-}" = with-32-bit ]; then
    # The cases that only the 32-bit program can show: its x87 code in 32-bit
    # mode computing at 64-bit precision ("precision", with a negative
    # Value's exit status), and the console calls' 32-bit calling
    # convention on a small console with its deferred scroll and the modes
    # left behind ("small-console"). Not the control event: Wine delivers it
    # to a 32-bit process through a signal, and qemu-i386 (7.2) loses a
    # thread's TLS segment across a signal while another thread runs: the
    # emulated process then crashes ("stack smashing detected", a
    # segmentation fault, Wine client errors), the program and a control
    # process alike. tools/test-cross.sh shows the same fault on i686 Linux.
    # Windows path for the driver's CreateProcess: Wine's drive Z: is /.
    windows_program="Z:${program32_dir//\//\\}\\VORKA.exe"
    run driver32 1200 ./vorka_console_driver.exe --emulated --cases precision,small-console "$windows_program"
    run unit32 1200 "$build_i686_tests/vorka_tests.exe" --gtest_brief=1
  fi
  touch "$logs/done"
  exit 0
fi

work=$(mktemp -d)
tmux_socket=vorka-windows-$$
cleanup() {
  timeout 10 tmux -L "$tmux_socket" kill-server 2>/dev/null
  [ -d "$WINEPREFIX" ] && timeout 30 "$wineserver" -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
started=$SECONDS

echo "-- build"
build() {
  local dir=$1 toolchain=$2 tests=$3 name
  name=$(basename "$dir")
  if timeout 600 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON \
       -DCMAKE_TOOLCHAIN_FILE="$source_dir/$toolchain" -DVORKA_BUILD_TESTS="$tests" \
       >"$work/$name-configure.log" 2>&1 &&
     timeout 1200 cmake --build "$dir" -j2 >"$work/$name-build.log" 2>&1; then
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
if (cd "$build_i686" && timeout 300 cpack -G ZIP >"$work/cpack.log" 2>&1) &&
   timeout 60 python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract("VORKA.exe", sys.argv[2])' \
     "$(ls "$build_i686"/*.zip | head -n 1)" "$program32_dir"; then
  ok "VORKA.exe unpacked from $(basename "$(ls "$build_i686"/*.zip)")"
else
  cat "$work/cpack.log"
  fail "the zip of the i686 program"
fi

echo "-- the i686 program file"
program=$build_i686/VORKA.exe
objdump=i686-w64-mingw32-objdump
headers=$(timeout 60 $objdump -f -p "$program")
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
if timeout 60 python3 res/make_icon.py "$work/icon.ico" && cmp -s "$work/icon.ico" res/vorka.ico; then
  ok "res/vorka.ico is what res/make_icon.py draws"
else
  fail "res/vorka.ico differs from what res/make_icon.py draws"
fi
if timeout 60 python3 tools/check_windows_exe.py "$program" --icon res/vorka.ico >"$work/check.log" 2>&1; then
  ok "resources and headers: $(grep -c '^ok' "$work/check.log") checks"
else
  cat "$work/check.log"
  fail "tools/check_windows_exe.py $program"
fi
# The checker must tell a 64-bit program file from a 32-bit one.
if timeout 60 python3 tools/check_windows_exe.py "$build_x86_64/VORKA.exe" >"$work/check64.log" 2>&1; then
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
# The 32-bit runs need Wine's 32-bit loader, qemu-i386 registered for it,
# and a prefix made with that loader at hand: one made before cannot start
# 32-bit programs (status C0000135). A stamp marks a prefix made with it.
with_32_bit=
if [ ! -x "$wine32" ]; then
  fail "no Wine 32-bit loader at $wine32 (package wine32)"
elif ! bash tools/binfmt-qemu.sh i386; then
  fail "qemu-i386 cannot be registered with binfmt_misc"
else
  with_32_bit=with-32-bit
  if [ -d "$WINEPREFIX" ] && [ ! -e "$WINEPREFIX/made-with-32-bit-loader" ]; then
    timeout 30 "$wineserver" -k 2>/dev/null
    rm -rf "$WINEPREFIX"
  fi
fi
if [ ! -x "$wine64" ]; then
  fail "no Wine 64-bit loader at $wine64"
else
  timeout 10 tmux -L "$tmux_socket" new-session -d -x 120 -y 40 \
    "bash '$source_dir/tools/test-windows.sh' --in-terminal '$logs' $with_32_bit"
  deadline=$((SECONDS + 3000))
  while [ ! -e "$logs/done" ] && [ $SECONDS -lt $deadline ] &&
        timeout 10 tmux -L "$tmux_socket" has-session 2>/dev/null; do
    sleep 1
  done
  [ -e "$logs/done" ] || fail "the Wine run did not finish in time"
  timeout 10 tmux -L "$tmux_socket" kill-server 2>/dev/null

  status_of() { cat "$logs/$1.status" 2>/dev/null || echo none; }
  if [ "$(status_of prefix)" = 0 ]; then
    ok "Wine prefix ready"
    [ -n "$with_32_bit" ] && touch "$WINEPREFIX/made-with-32-bit-loader"
  else
    cat "$logs/prefix.log" 2>/dev/null
    fail "wineboot exited $(status_of prefix)"
  fi
  if [ "$(status_of unit)" = 0 ]; then
    ok "unit tests: $(grep -E '^\[  PASSED  \]' "$logs/unit.log")"
  else
    cat "$logs/unit.log" 2>/dev/null
    fail "unit tests under Wine exited $(status_of unit)"
  fi
  sed 's/^/   /' "$logs/driver.log" 2>/dev/null
  if [ "$(status_of driver)" = 0 ]; then
    ok "console driver: $(tail -n 1 "$logs/driver.log")"
  else
    fail "console driver under Wine exited $(status_of driver)"
  fi
  if [ -n "$with_32_bit" ]; then
    echo "   the 32-bit program from the zip:"
    sed 's/^/   /' "$logs/driver32.log" 2>/dev/null
    if [ "$(status_of driver32)" = 0 ]; then
      ok "console driver on the 32-bit program: $(tail -n 1 "$logs/driver32.log")"
    else
      fail "console driver on the 32-bit program exited $(status_of driver32)"
    fi
    if [ "$(status_of unit32)" = 0 ]; then
      ok "i686 unit tests: $(grep -E '^\[  PASSED  \]' "$logs/unit32.log")"
    else
      cat "$logs/unit32.log" 2>/dev/null
      fail "i686 unit tests under Wine exited $(status_of unit32)"
    fi
  fi
fi

echo "windows: Wine part $((SECONDS - wine_started)) s, all $((SECONDS - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "windows: $failures FAILED"
  exit 1
fi
echo "windows: all passed"
