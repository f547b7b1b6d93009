#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# clang-tidy (configuration: .clang-tidy) on the program and the fuzz
# targets, from the compilation database of Clang's tree: one clang-tidy
# per file, two at a time, failing on any finding. The unit tests are left to the compilers' warnings and the
# sanitizers: GoogleTest's macros make clang-tidy take minutes on them.
#   clang_tidy_test.sh CLANG_BUILD
set -euo pipefail
cd "$(dirname "$0")/../.."
list_sources() {  # compilation database, pattern of the paths to check
  python3 - "$1" "$2" <<'PY'
import json, re, sys
entries = json.load(open(sys.argv[1]))
print("\n".join(sorted({e["file"] for e in entries if re.search(sys.argv[2], e["file"])})))
PY
}
list_sources "$1/compile_commands.json" '/(src|fuzz)/' | xargs -P2 -n1 clang-tidy -p "$1" --quiet
echo "clang-tidy: no finding"
