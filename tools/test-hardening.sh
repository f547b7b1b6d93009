#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Hardening checks, each of which fails the run:
#  1. the unit tests built with Clang under AddressSanitizer and
#     UndefinedBehaviorSanitizer (no recovery: the first finding ends them);
#  2. every libFuzzer target for a bounded time (FUZZ_SECONDS, default 60),
#     starting from its seed corpus in fuzz/corpus/; a crash, leak or hang
#     fails, and the failing input is kept in build-fuzz/findings/;
#  3. clang-tidy (configuration: .clang-tidy) and cppcheck (options below,
#     findings left standing in tools/cppcheck-suppressions.txt) on the
#     program, the benchmarks and the fuzz targets, without a finding.
# The unit tests are left to the compilers' warnings and the sanitizers:
# GoogleTest's macros make clang-tidy take minutes on them and stop
# cppcheck's parser.
set -euo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS=${FUZZ_SECONDS:-60}
SANITIZERS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

step() { echo "== hardening: $*"; }

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# The program itself links statically, which the sanitizers do not support;
# only the test programs are built here. The benchmarks are configured too,
# so that the compilation database covers them for clang-tidy.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$SANITIZERS" \
  -DVORKA_WERROR=ON -DVORKA_BUILD_BENCHMARKS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build-asan -j2 --target vorka_tests vorka_platform_tests
timeout 600 build-asan/vorka_tests --gtest_brief=1
timeout 600 build-asan/vorka_platform_tests --gtest_brief=1

step "fuzz targets, ${FUZZ_SECONDS} s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $SANITIZERS" \
  -DVORKA_BUILD_TESTS=OFF -DVORKA_BUILD_FUZZERS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
targets=()
for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  echo "-- fuzz_$target"
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  scratch="build-fuzz/scratch-$target"
  log="build-fuzz/fuzz_$target.log"
  rm -rf "$scratch" && mkdir -p "$scratch"
  status=0
  timeout $((FUZZ_SECONDS + 120)) "build-fuzz/fuzz/fuzz_$target" \
    -max_total_time="$FUZZ_SECONDS" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" "$scratch" "fuzz/corpus/$target" \
    >"$log" 2>&1 || status=$?
  grep -Ev '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$log" | tail -n 40 || true
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target failed (status $status); the input is kept in build-fuzz/findings/" >&2
    exit 1
  fi
done

step "clang-tidy"
# One clang-tidy per file, two at a time; each reads .clang-tidy (and
# bench/.clang-tidy) itself and fails on any finding.
list_sources() {  # compilation database, pattern of the paths to check
  python3 - "$1" "$2" <<'EOF'
import json, re, sys
entries = json.load(open(sys.argv[1]))
print("\n".join(sorted({e["file"] for e in entries if re.search(sys.argv[2], e["file"])})))
EOF
}
list_sources build-asan/compile_commands.json '/(src|bench)/' |
  xargs -P2 -n1 clang-tidy -p build-asan --quiet
list_sources build-fuzz/compile_commands.json '/fuzz/' |
  xargs -P2 -n1 clang-tidy -p build-fuzz --quiet

step "cppcheck"
# The Windows-only sources need <windows.h> and are checked by the Windows build's compilers.
cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
  --inline-suppr --quiet -j2 --error-exitcode=1 \
  --suppressions-list=tools/cppcheck-suppressions.txt \
  --template='{file}:{line}: {severity} [{id}] {message}' \
  -I src -I src/platform/posix -I tests -I fuzz \
  src/console src/convert src/front src/platform/fpu_x87.cc src/platform/fpu_none.cc \
  src/platform/posix bench fuzz

step "all clean"
