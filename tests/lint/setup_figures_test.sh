#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The documents' figures for the set-up, counted again: tools/count-setup.sh
# prints what tools/setup-debian.sh and tools/setup-debian.sh --all install
# on a minimal Debian system, and the figures that README.md (the build's)
# and CONTRIBUTING.md (the tests') give must be those, in that order, each
# set in one sentence:
#   "... N packages ..., N MB to download and N MB installed ..."
#   tests/lint/setup_figures_test.sh
# The count reads this machine's package lists: after an update of Debian's
# archive the README may need the new figures.
# Exit status: 0 passed, 1 failed, 125 skipped (no apt or no package lists).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

if ! command -v apt-get >/dev/null || ! command -v python3 >/dev/null; then
  echo "SKIP: no apt-get or python3 here"
  exit 125
fi
# grep reads the whole list: with pipefail, a grep -q that stops at the
# first line can leave dpkg writing into a closed pipe, and fail.
if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
  echo "SKIP: i386 is not among dpkg's architectures (tools/setup-debian.sh --all adds it)"
  exit 125
fi
counted=$(timeout 900 tools/count-setup.sh 2>&1)
status=$?
if [ "$status" -eq 125 ]; then
  echo "SKIP: $counted"
  exit 125
elif [ "$status" -ne 0 ]; then
  if grep -q 'no package lists' <<<"$counted"; then
    echo "SKIP: $counted"
    exit 125
  fi
  echo "FAIL: tools/count-setup.sh: $counted"
  exit 1
fi

python3 - "$counted" README.md CONTRIBUTING.md <<'EOF'
import re
import sys

documents = sys.argv[2:]
readme = " ".join(" ".join(open(name, encoding="utf-8").read().split()) for name in documents)
counted = [line for line in sys.argv[1].split("\n") if line.strip()]
figure = r"(\d[\d,]*)"
sentence = re.compile(figure + r" packages[^.]*?" + figure + r" MB to download[^.]*?" +
                      figure + r" MB installed")
pattern = re.compile(r"^(\w+): " + figure + r" packages, " + figure + r" MB to download, " +
                     figure + r" MB installed$")
expected = []
for line in counted:
    match = pattern.match(line)
    if not match:
        print("FAIL: tools/count-setup.sh printed %r" % line)
        sys.exit(1)
    expected.append((match.group(1), match.groups()[1:]))
found = sentence.findall(readme)
failures = 0
if not found or len(found) > len(expected):
    print("FAIL: %s give %d sets of figures (%s), tools/count-setup.sh counts %d:\n%s" % (
        " and ".join(documents), len(found), "; ".join(", ".join(f) for f in found), len(expected), "\n".join(counted)))
    sys.exit(1)
def near(written, counted):
    # Debian's updates move the sizes a little from day to day: a figure
    # within 3 % of the count is current, a stale one is further off.
    written, counted = int(written.replace(",", "")), int(counted.replace(",", ""))
    return abs(written - counted) <= 0.03 * counted


for (label, numbers), written in zip(expected, found):
    if not all(near(w, n) for w, n in zip(written, numbers)):
        print("FAIL: the documents say %s packages, %s MB to download and %s MB installed for %s; "
              "tools/count-setup.sh counts %s, %s MB and %s MB (3 %% either way is taken)"
              % (written + (label,) + numbers))
        failures += 1
    else:
        print("ok: the documents' figures for %s: %s packages, %s MB, %s MB" % ((label,) + numbers))
sys.exit(1 if failures else 0)
EOF
