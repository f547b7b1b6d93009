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

count=0
while IFS= read -r -d '' entry; do
  mode=${entry%% *}
  path=${entry#*$'\t'}
  # Symbolic links and submodules have no mode of their own.
  [ "$mode" = 100644 ] || [ "$mode" = 100755 ] || continue
  count=$((count + 1))
  # The index's content, as a fresh clone gets it.
  if [ "$(git cat-file blob ":$path" | head -c 2 | tr -d '\0')" = '#!' ]; then
    [ "$mode" = 100755 ] || fail "$path starts with #! but is not executable (git update-index --chmod=+x)"
  else
    [ "$mode" = 100644 ] || fail "$path has no #! line but is executable (git update-index --chmod=-x)"
  fi
done < <(git ls-files -s -z)
[ "$count" -gt 0 ] || fail "git lists no files"
[ "$failures" -eq 0 ] && ok "$count files: those with #! are executable, the others not"
check_end
