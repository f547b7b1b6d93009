#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Records tests/unit/extended_digests.inc: the digests of the generated extended
# arithmetic cases (tests/unit/extended_cases.h) as the x87 unit computes them.
# Run on x86 after changing the cases; every build then checks its own
# arithmetic against them (tests/unit/extended_digest_test.cc).
# Build directory: build-record-digests.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/steps.sh
steps_trap record-extended-digests.sh
build=build-record-digests

step 600 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVORKA_SOFT_EXTENDED=OFF >/dev/null
if ! grep -q '^VORKA_EXTENDED_X87:INTERNAL=ON' "$build/CMakeCache.txt"; then
  echo "record-extended-digests: this build has no x87 arithmetic; run it on x86" >&2
  exit 1
fi
step 1800 cmake --build "$build" -j2 --target vorka_tests
# The digests are recorded as test properties whether or not they match.
step 600 "$build/vorka_tests" --gtest_filter='Groups/ExtendedDigestTest.*' \
  --gtest_output="xml:$build/digests.xml" >/dev/null || true
python3 - "$build/digests.xml" tests/unit/extended_digests.inc <<'PYTHON'
import sys
import xml.etree.ElementTree as tree

rows = []
for case in tree.parse(sys.argv[1]).iter("testcase"):
    digest = case.get("digest")
    if digest is None:
        for prop in case.iter("property"):
            if prop.get("name") == "digest":
                digest = prop.get("value")
    group = case.get("name").split("/")[-1]
    if digest:
        rows.append('{"%s", %su},' % (group.split(".")[-1], digest))
if not rows:
    sys.exit("no digests in " + sys.argv[1])
with open(sys.argv[2], "w") as out:
    # Split so that licence scanners read these as output, not as this file's tags.
    out.write("// SPDX-" "FileCopyrightText: 2026 The Vorka developers\n")
    out.write("// SPDX-" "License-Identifier: MIT\n")
    out.write("// Recorded by tools/record-extended-digests.sh from the x87 unit.\n")
    out.write("\n".join(rows) + "\n")
print("\n".join(rows))
PYTHON
