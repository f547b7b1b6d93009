#!/usr/bin/env bash
# Builds Vorka and runs every test: the native build with GCC and with Clang
# (warnings as errors), then each further suite under tools/test-*.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  local dir=$1 compiler=$2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORKA_WERROR=ON \
    -DCMAKE_CXX_COMPILER="$compiler"
  cmake --build "$dir" -j2
}

build build g++
build build-clang clang++
ctest --test-dir build --output-on-failure --timeout 900
ctest --test-dir build-clang --output-on-failure --timeout 900 -R unit

for suite in tools/test-*.sh; do
  [ -e "$suite" ] || continue
  echo "== $suite"
  bash "$suite"
done
