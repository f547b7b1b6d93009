#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# `cmake --install` of a build tree into a staging root: the program, its
# man page and its completions in their places, the program runnable.
#   install_test.sh BUILD
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
build=$1
stage=$work/stage
if DESTDIR=$stage timeout 120 cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  for file in bin/vorka share/man/man1/vorka.1 share/bash-completion/completions/vorka \
      share/zsh/vendor-completions/_vorka share/fish/vendor_completions.d/vorka.fish; do
    [ -f "$stage/usr/$file" ] || fail "cmake --install put no $file in place"
  done
  [ -x "$stage/usr/bin/vorka" ] || fail "the installed program is not executable"
  cmp -s man/vorka.1 "$stage/usr/share/man/man1/vorka.1" || fail "the installed man page differs"
  check_silent_runs "$stage/usr/bin/vorka" "installed"
else
  cat "$work/install.log"
  fail "cmake --install"
fi
check_end
