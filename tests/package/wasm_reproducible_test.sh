#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# vorka.wasm is reproducible byte for byte: the wasm32-wasi preset builds it
# again from a copy of the sources in a folder of another name, with the
# clock three days ahead (faketime) and another umask, and the module must
# come out the same as the one given.
#   wasm_reproducible_test.sh MODULE
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
module=$(realpath "$1")

second=$work/sources-moved-elsewhere
mkdir -p "$second"
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$second"
if ! (umask 077 && cd "$second" && faketime '+3 days' sh -c \
        'cmake --preset wasm32-wasi && cmake --build --preset wasm32-wasi --parallel 2') \
        >"$work/second.log" 2>&1; then
  tail -n 60 "$work/second.log"
  fail "the second build"
  check_end
fi
again=$second/build-wasm32-wasi/vorka.wasm
if cmp "$module" "$again"; then
  ok "the second build gives the same $(stat -c %s "$module") bytes"
else
  fail "the second build's vorka.wasm differs from $module"
fi
rm -rf "$second"
check_end
