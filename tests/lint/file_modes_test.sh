#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# File modes as git records them follow the first line: a file that starts
# with "#!" is run, so it is executable (755); any other, a sourced shell
# library among them, is not (644). A wrong mode shows only later, as a
# "Permission denied" on a fresh clone, or as a library that runs by
# mistake.
#   tests/lint/file_modes_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (no git checkout).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  skip "not a git checkout (the modes are read from git's index)"
fi

# Each file's mode and the first two bytes of its content in the index, as
# a fresh clone gets it: "MODE FIRST-TWO-BYTES-IN-HEX PATH", one a line,
# from one git cat-file for all the files.
# shellcheck disable=SC2016
listing=$(git ls-files -s -z | python3 -c '
import subprocess, sys
entries = [e for e in sys.stdin.buffer.read().split(b"\0") if e]
files = []
for entry in entries:
    info, path = entry.split(b"\t", 1)
    mode, blob = info.split()[:2]
    files.append((mode, blob, path))
batch = subprocess.run(["git", "cat-file", "--batch"], input=b"".join(b + b"\n" for _, b, _ in files),
                       stdout=subprocess.PIPE, check=True).stdout
at = 0
for mode, blob, path in files:
    header_end = batch.index(b"\n", at)
    size = int(batch[at:header_end].split()[2])
    content = batch[header_end + 1:header_end + 1 + min(size, 2)]
    at = header_end + 1 + size + 1
    sys.stdout.buffer.write(mode + b" " + (content.hex().encode() or b"-") + b" " + path + b"\n")
') || fail "git could not list the files and their first bytes"

count=0
while read -r mode first path; do
  # Symbolic links and submodules have no mode of their own.
  [ "$mode" = 100644 ] || [ "$mode" = 100755 ] || continue
  count=$((count + 1))
  if [ "$first" = 2321 ]; then  # "#!"
    [ "$mode" = 100755 ] || fail "$path starts with #! but is not executable (git update-index --chmod=+x)"
  else
    [ "$mode" = 100644 ] || fail "$path has no #! line but is executable (git update-index --chmod=-x)"
  fi
done <<<"$listing"
[ "$count" -gt 0 ] || fail "git lists no files"
[ "$failures" -eq 0 ] && ok "$count files: those with #! are executable, the others not"
check_end
