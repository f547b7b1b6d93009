#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# A release is made from a commit: tools/release.sh refuses sources with
# uncommitted changes or untracked files (ignored ones aside), says which
# and why, and touches no folder; --allow-dirty builds them all the same,
# with DIST/UNCOMMITTED listing the changes. Run on a clone of the last
# commit, whose tools/build-deb.sh is a stand-in, committed there, that
# writes down its arguments and ends the release at its first step:
#   tests/package/release_dirty_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (not a git checkout).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "not a git checkout"
version=$(vorka_version)

clone=$work/clone
timeout 120 git clone -q --no-hardlinks "$source_dir" "$clone" || { fail "git clone"; check_end; }
cat >"$clone/tools/build-deb.sh" <<EOF
#!/bin/sh
echo "\$*" >>"$work/calls"
exit 1
EOF
git -C "$clone" -c user.name=test -c user.email=test@example.org commit -q -am "stand-in" ||
  fail "committing the stand-in"

# case | what is changed in the clone | options | refused, or the first
# build's arguments
cases=(
  "clean|||amd64"
  "untracked|touch notes.txt||refused"
  "changed|echo >>README.md||refused"
  "deleted|rm LICENSE||refused"
  "staged|echo >>README.md && git add README.md||refused"
  "ignored|mkdir -p build-x tools/__pycache__ && touch build-x/file tools/__pycache__/x.pyc||amd64"
  "allowed|touch notes.txt|--allow-dirty|amd64"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name change options expected <<<"$entry"
  git -C "$clone" reset -q --hard && git -C "$clone" clean -q -fdx
  [ -z "$change" ] || (cd "$clone" && eval "$change") || fail "$name: $change"
  rm -f "$work/calls"
  rm -rf "$work/dist" "$work/dist-builds"
  status=0
  # shellcheck disable=SC2086  # the options of the case, split at blanks
  (cd "$work" && timeout 120 "$clone/tools/release.sh" $options dist) >"$work/out" 2>&1 || status=$?
  if [ "$expected" = refused ]; then
    [ "$status" -eq 1 ] || fail "$name: status $status, not 1 (refused)"
    grep -q "not committed" "$work/out" && grep -q -- "--allow-dirty" "$work/out" ||
      fail "$name: refused without saying why and what to do:"$'\n'"$(cat "$work/out")"
    [ ! -e "$work/calls" ] || fail "$name: refused, but started a build: $(cat "$work/calls")"
    [ ! -e "$work/dist" ] || fail "$name: refused, but made its folder"
  else
    arguments=$(head -n 1 "$work/calls" 2>/dev/null | sed 's| [^ ]*$||')
    [ "$arguments" = "$expected" ] ||
      fail "$name: the first build got '$arguments', not '$expected':"$'\n'"$(cat "$work/out")"
  fi
done
rm -rf "$work/dist" "$work/dist-builds"
(cd "$work" && timeout 120 "$clone/tools/release.sh" --allow-dirty dist) >"$work/out" 2>&1
grep -q "not to publish" "$work/out" || fail "--allow-dirty does not say that the release is not to publish"
grep -q "notes.txt" "$work/dist/UNCOMMITTED" 2>/dev/null ||
  fail "--allow-dirty: DIST/UNCOMMITTED does not list the change: $(cat "$work/dist/UNCOMMITTED" 2>&1)"
[ "$failures" -eq 0 ] && ok "release.sh refuses uncommitted sources, and with --allow-dirty lists them in DIST/UNCOMMITTED"
check_end
