#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# cppcheck on the program, the benchmarks and the fuzz targets: no finding
# but those left standing, with their reasons, in
# tools/cppcheck-suppressions.txt. The Windows-only sources need
# <windows.h> and are checked by the Windows build's compilers; the unit
# tests' GoogleTest macros stop cppcheck's parser.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec cppcheck --std=c++20 --language=c++ --enable=warning,style,performance,portability \
  --inline-suppr --quiet -j2 --error-exitcode=1 \
  --suppressions-list=tools/cppcheck-suppressions.txt \
  --template='{file}:{line}: {severity} [{id}] {message}' \
  -I src -I src/platform/standin -I tests -I fuzz \
  src/console src/convert src/front src/platform/fpu_x87.cc src/platform/fpu_none.cc \
  src/platform/standin bench fuzz
