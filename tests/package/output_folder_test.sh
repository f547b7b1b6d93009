#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The build scripts' output folders: tools/release.sh and tools/build-deb.sh
# must never delete what is not theirs. A table of cases, each run from a
# current folder with the folder argument as a user would type it; each
# case plants a file that must survive a refusal, or checks that a folder
# the scripts made is taken again. The refusals come before any build, so
# the real scripts are run; the folders they take are checked through the
# function they share (tools/output-folder.sh), which would go on to build.
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
source "$source_dir/tools/output-folder.sh"

# A checkout of its own to point the scripts at, inside a parent folder.
parent=$work/parent
clone=$parent/clone
mkdir -p "$clone/tools" "$work/elsewhere/notes-folder" "$work/elsewhere/empty" "$work/made"
cp CMakeLists.txt "$clone/"
cp tools/release.sh tools/build-deb.sh tools/output-folder.sh tools/sources.sh tools/steps.sh "$clone/tools/"
# The copy is no git checkout: the release takes its date from here.
export SOURCE_DATE_EPOCH=0
echo keep >"$clone/KEEP"
echo keep >"$parent/KEEP"
echo notes >"$work/elsewhere/notes-folder/notes.txt"
echo notes >"$work/elsewhere/KEEP"
touch "$work/a-file"

# script | current folder | folder argument | expected: refused or taken | file that must survive
while IFS='|' read -r script cwd argument expected survivor; do
  [ -z "$script" ] && continue
  case $script in
    release) command=("$clone/tools/release.sh" "$argument") ;;
    release-builds) command=("$clone/tools/release.sh" --builds "$argument" "$work/made/dist") ;;
    deb) command=("$clone/tools/build-deb.sh" amd64 "$argument") ;;
  esac
  label="${command[*]#$work/} (from ${cwd#$work/})"
  if [ "$expected" = refused ]; then
    status=0
    output=$(cd "$cwd" && timeout 60 "${command[@]}" 2>&1 </dev/null) || status=$?
    if [ "$status" -ne 2 ]; then
      fail "$label: status $status, not 2 (refused):"$'\n'"$output"
    elif ! grep -qE 'holds the sources|not empty and was not made|not a folder' <<<"$output"; then
      fail "$label: refused without saying why:"$'\n'"$output"
    fi
  else
    # Taken: the shared function, from the same current folder.
    taken=$(cd "$cwd" && claim_output_folder test "$clone" "$argument" 2>&1) ||
      fail "$label: refused: $taken"
    [ "$taken" = "$(cd "$cwd" && realpath -m "$argument")" ] ||
      fail "$label: took '$taken', not the folder named from the current folder"
    [ -f "$taken/$output_folder_marker" ] || fail "$label: no marker left in $taken"
  fi
  [ -e "$survivor" ] || fail "$label: $survivor is gone"
done <<CASES
release|$parent|.|refused|$clone/KEEP
release|$parent|clone|refused|$clone/KEEP
release|$clone|.|refused|$clone/KEEP
release|$clone|..|refused|$parent/KEEP
release|$clone|/|refused|$clone/KEEP
release|$work/elsewhere|notes-folder|refused|$work/elsewhere/notes-folder/notes.txt
release|$work/elsewhere|.|refused|$work/elsewhere/KEEP
release|$work|a-file|refused|$work/a-file
release-builds|$work/elsewhere|notes-folder|refused|$work/elsewhere/notes-folder/notes.txt
release-builds|$clone|.|refused|$clone/KEEP
deb|$parent|.|refused|$clone/KEEP
deb|$clone|.|refused|$clone/KEEP
deb|$work/elsewhere|notes-folder|refused|$work/elsewhere/notes-folder/notes.txt
deb|$work|elsewhere|refused|$work/elsewhere/KEEP
release|$work/elsewhere|empty|taken|$work/elsewhere/KEEP
release|$work/elsewhere|new/dist|taken|$work/elsewhere/KEEP
release|$clone|dist|taken|$clone/KEEP
CASES

# A folder made by an earlier run is taken again and emptied: only what the
# scripts put there goes.
first=$(claim_output_folder test "$clone" "$work/made/out")
echo old >"$first/artifact"
again=$(claim_output_folder test "$clone" "$work/made/out") || fail "a folder made earlier was refused"
[ ! -e "$again/artifact" ] || fail "an earlier run's artifact was left in $again"
[ -e "$clone/KEEP" ] && [ -e "$parent/KEEP" ] || fail "the checkout lost a file"
[ "$failures" -eq 0 ] && ok "output folders: refused and taken as they should be"
check_end
