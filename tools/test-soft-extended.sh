#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The whole test suite once more on the software extended arithmetic
# (VORKA_SOFT_EXTENDED), as builds without the x87 80-bit format use it: the
# number conversion, the program and its end-to-end runs must give the same
# results there. The native build has already checked the software
# arithmetic bit for bit against the x87 unit (extended_agreement_test).
# Build directory: build-soft-forced.
set -euo pipefail
cd "$(dirname "$0")/.."

timeout 600 cmake -S . -B build-soft-forced -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVORKA_WERROR=ON -DVORKA_SOFT_EXTENDED=ON
timeout 1800 cmake --build build-soft-forced -j2
timeout 1200 ctest --test-dir build-soft-forced --output-on-failure --timeout 900
