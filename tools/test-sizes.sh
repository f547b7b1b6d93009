#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The program files' sizes, and what keeps them small:
#  - build/vorka, linked statically against glibc, at most 720 KiB (a static
#    glibc program that only returns 0 is about 680 KiB);
#  - VORKA.exe, the i686 MinGW-w64 build, at most 24 KiB;
#  - the objects VORKA.exe is linked from refer to no code of the C++
#    library (its strings, exceptions, operator new, the unwinder), and hold
#    no static constructors: the program starts at its own entry, where no C
#    runtime start-up would run them.
# Build directories: build (as tools/test.sh configures it) and
# build-mingw-i686 (as tools/test-windows.sh does). Exits 1 on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

linux_limit=$((720 * 1024))
windows_limit=$((24 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

build() {  # directory, target, further configure options...
  local dir=$1 target=$2 name
  shift 2
  name=$(basename "$dir")
  if timeout 600 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON "$@" \
       >"$work/$name-configure.log" 2>&1 &&
     timeout 1200 cmake --build "$dir" -j2 --target "$target" >"$work/$name-build.log" 2>&1; then
    return 0
  fi
  cat "$work/$name-configure.log" "$work/$name-build.log"
  fail "the build in $dir"
  return 1
}

check_size() {  # program file, limit in bytes
  local size
  size=$(stat -c %s "$1")
  if [ "$size" -le "$2" ]; then
    ok "$1: $size bytes, at most $2"
  else
    fail "$1: $size bytes, more than $2"
  fi
}

echo "-- build/vorka"
if build build vorka -DCMAKE_CXX_COMPILER=g++; then
  check_size build/vorka "$linux_limit"
fi

echo "-- VORKA.exe"
windows=build-mingw-i686
if ! command -v i686-w64-mingw32-g++ >/dev/null; then
  fail "no MinGW-w64 i686 compiler"
elif build "$windows" vorka -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-i686.cmake" \
     -DVORKA_BUILD_TESTS=OFF; then
  check_size "$windows/VORKA.exe" "$windows_limit"
  # The program's own objects; the test flavours of the libraries, if the
  # directory has them, are not linked into the program.
  mapfile -t objects < <(find "$windows/CMakeFiles" -path '*/vorka*.dir/*' -name '*.obj' \
    ! -path '*_standin.dir/*' ! -path '*/vorka_tests.dir/*' ! -path '*/vorka_console_driver.dir/*' | sort)
  if [ "${#objects[@]}" -lt 5 ]; then
    fail "only ${#objects[@]} objects of the program found in $windows"
  else
    library_references=$(i686-w64-mingw32-nm -u "${objects[@]}" |
      grep -E '_ZNSt|_ZSt|_Znw|_Zna|_ZdlPv|_ZdaPv|__cxa_|__gxx_personality|_Unwind_|__cxxabiv' | sort -u)
    if [ -z "$library_references" ]; then
      ok "${#objects[@]} objects refer to no C++ library code"
    else
      fail "the program refers to C++ library code:"$'\n'"$library_references"
    fi
    constructors=$(for object in "${objects[@]}"; do
      i686-w64-mingw32-objdump -h "$object" | grep -qE '\.ctors|\.init_array' && echo "$object"
    done)
    if [ -z "$constructors" ]; then
      ok "no static constructors"
    else
      fail "static constructors, which the program's own entry never runs:"$'\n'"$constructors"
    fi
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "sizes: $failures FAILED"
  exit 1
fi
echo "sizes: all passed"
