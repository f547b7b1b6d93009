#!/usr/bin/env bash
# The Windows side: builds VORKA.exe with MinGW-w64 for i686 (the program
# users get) and for x86-64 (the test build), inspects the i686 program file,
# and runs the unit tests and the console test driver under Wine's 64-bit
# loader. Wine's console calls work only on a terminal, so the Wine part runs
# inside a tmux session of its own, with a Wine prefix of its own in the
# build directory. Every step is bounded in time; exits 1 on any failure.
# Build directories: build-mingw-i686, build-mingw-x86_64.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_i686=$source_dir/build-mingw-i686
build_x86_64=$source_dir/build-mingw-x86_64

wine64=${WINE64:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-$(dirname "$wine64")/wineserver}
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
  run prefix 300 wineboot --init
  run unit 300 ./vorka_tests.exe
  run driver 300 ./vorka_console_driver.exe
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
build "$build_x86_64" cmake/toolchain-mingw-x86_64.cmake ON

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
if [ ! -x "$wine64" ]; then
  fail "no Wine 64-bit loader at $wine64"
else
  timeout 10 tmux -L "$tmux_socket" new-session -d -x 120 -y 40 \
    "bash '$source_dir/tools/test-windows.sh' --in-terminal '$logs'"
  deadline=$((SECONDS + 900))
  while [ ! -e "$logs/done" ] && [ $SECONDS -lt $deadline ] &&
        timeout 10 tmux -L "$tmux_socket" has-session 2>/dev/null; do
    sleep 1
  done
  [ -e "$logs/done" ] || fail "the Wine run did not finish in time"
  timeout 10 tmux -L "$tmux_socket" kill-server 2>/dev/null

  status_of() { cat "$logs/$1.status" 2>/dev/null || echo none; }
  if [ "$(status_of prefix)" = 0 ]; then
    ok "Wine prefix ready"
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
fi

echo "windows: Wine part $((SECONDS - wine_started)) s, all $((SECONDS - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "windows: $failures FAILED"
  exit 1
fi
echo "windows: all passed"
