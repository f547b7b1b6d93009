#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Every processor: builds Vorka with its tests for aarch64, riscv64 and i686
# Linux with Debian's cross compilers (cmake/toolchain-linux-*.cmake,
# statically linked) and runs the whole unit suite, the platform tests and
# the terminal end-to-end test under qemu's user-mode emulators. aarch64 and
# riscv64 have no x87 unit: their software arithmetic must give the digests
# recorded from it; i686 checks the unit against the software arithmetic.
# Build directories: build-linux-CPU. Every step is bounded in time; exits 1
# on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
cpus=${VORKA_CROSS_CPUS:-aarch64 riscv64 i686}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
started=$SECONDS

# GoogleTest's death tests start the test program again with execv: the
# kernel must hand programs of these processors to qemu.
qemu_names=()
for cpu in $cpus; do qemu_names+=("$([ "$cpu" = i686 ] && echo i386 || echo "$cpu")"); done
if ! bash tools/binfmt-qemu.sh "${qemu_names[@]}"; then
  fail "registering qemu with binfmt_misc"
fi

for cpu in $cpus; do
  echo "-- $cpu"
  part_started=$SECONDS
  build=$source_dir/build-linux-$cpu
  if ! timeout 600 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON \
         -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-linux-$cpu.cmake" >"$work/$cpu-configure.log" 2>&1 ||
     ! timeout 1800 cmake --build "$build" -j2 >"$work/$cpu-build.log" 2>&1; then
    cat "$work/$cpu-configure.log" "$work/$cpu-build.log"
    fail "the $cpu build"
    continue
  fi
  ok "$cpu build ($(sed -n 's/^-- Extended arithmetic: //p' "$work/$cpu-configure.log"))"
  build_seconds=$((SECONDS - part_started))
  if timeout 1800 ctest --test-dir "$build" --output-on-failure --timeout 900 >"$work/$cpu-ctest.log" 2>&1; then
    ok "$cpu: $(grep -E 'tests passed' "$work/$cpu-ctest.log")"
    grep -E '^ *[0-9]+/[0-9]+ Test' "$work/$cpu-ctest.log" | sed 's/^ */   /'
  else
    cat "$work/$cpu-ctest.log"
    fail "$cpu tests under qemu"
  fi
  echo "   $cpu: build ${build_seconds} s, tests $((SECONDS - part_started - build_seconds)) s"
done

echo "cross: all $((SECONDS - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "cross: $failures FAILED"
  exit 1
fi
echo "cross: all passed"
