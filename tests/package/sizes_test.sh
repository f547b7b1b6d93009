#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The released program files' sizes, and what keeps them small:
#  - the standalone Linux programs (static, on musl) at most 64 KiB each;
#  - VORKA.exe, the i686 program of the Windows zip, at most 24 KiB;
#  - the objects VORKA.exe is linked from refer to no code of the C++
#    library (its strings, exceptions, operator new, the unwinder), and hold
#    no static constructors: the program starts at its own entry, where no C
#    runtime start-up would run them.
#   sizes_test.sh DIST BUILDS   (the folders of tools/release.sh)
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1 builds=$2
version=$(vorka_version)
linux_limit=$((64 * 1024))
windows_limit=$((24 * 1024))

check_size() {  # program file, limit in bytes
  local size
  size=$(stat -c %s "$1")
  if [ "$size" -le "$2" ]; then
    ok "$(basename "$1"): $size bytes, at most $2"
  else
    fail "$(basename "$1"): $size bytes, more than $2"
  fi
}
for cpu in x86_64 aarch64; do
  check_size "$dist/vorka-$version-Linux-$cpu" "$linux_limit"
done

windows=$builds/windows-i686
mkdir -p "$work/zip"
unzip -q -o "$dist/vorka-$version-Windows-i686.zip" VORKA.exe -d "$work/zip"
check_size "$work/zip/VORKA.exe" "$windows_limit"
# The program's own targets; the tree holds the test programs' objects too.
mapfile -t objects < <(find "$windows/CMakeFiles" -name '*.obj' -regextype posix-extended \
  -regex '.*/CMakeFiles/vorka(_convert_parts|_convert|_console|_front|_startup|_platform)?\.dir/.*' | sort)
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
check_end
