#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The standalone Linux program for CPU (x86_64 or aarch64), built twice as
# the release builds it (cmake/toolchain-linux-musl-CPU.cmake, release build
# with link-time optimisation), in two folders of different names and path
# lengths under WORK_DIR: both builds must give the same bytes, the program
# must pass tests/check_standalone_program.sh (static, stripped, at most
# 64 KiB, exit statuses) and its link map tests/check_no_cxx_runtime.sh.
#   tests/standalone_reproducible_test.sh CPU WORK_DIR
# The builds stay in WORK_DIR for a look afterwards; the next run replaces
# them. Exit status: 0 passed, 1 failed, 125 a tool is missing (prints SKIP).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 x86_64|aarch64 WORK_DIR" >&2; exit 2; }
cpu=$1 work=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
case $cpu in
  x86_64 | aarch64) ;;
  *) echo "$0: unknown processor $cpu" >&2; exit 2 ;;
esac
for tool in cmake ninja "$cpu-linux-gnu-g++"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 125; }
done
[ -f "/usr/lib/$cpu-linux-musl/musl-gcc.specs" ] ||
  { echo "SKIP: musl for $cpu is missing (Debian's musl-dev for that architecture)"; exit 125; }

mkdir -p "$work" || exit 1
work=$(cd "$work" && pwd)
folders=("$work/musl-$cpu" "$work/another-folder-for-the-musl-$cpu-build")
for build in "${folders[@]}"; do
  rm -rf "$build"
  if ! { timeout 600 cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DVORKA_LTO=ON -DVORKA_BUILD_TESTS=OFF \
           -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-linux-musl-$cpu.cmake" &&
         timeout 900 cmake --build "$build" -j2; } >"$build.log" 2>&1; then
    cat "$build.log"
    echo "FAIL: the $cpu build in $build"
    exit 1
  fi
done

status=0
if cmp "${folders[0]}/vorka" "${folders[1]}/vorka"; then
  echo "ok: the two $cpu builds give the same bytes"
else
  echo "FAIL: the $cpu program differs between builds in folders of different names"
  status=1
fi
"$source_dir/tests/check_standalone_program.sh" "${folders[0]}/vorka" "$cpu" || status=1
"$source_dir/tests/check_no_cxx_runtime.sh" "${folders[0]}/vorka.map" || status=1
exit $status
