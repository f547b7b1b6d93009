#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Loads the zsh and fish completions of completions/ into their shells and
# asks each for the candidates of a table of typed words. (The bash
# completion is checked from the Debian package, by tests/package_check.sh.)
# A shell that is not installed is skipped.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
completions=$PWD/completions
failures=0
# The shells' own files (zsh's completion dump, fish's data) go here, never
# to a path of the system: compinit replaces its dump file by renaming a new
# one onto it, even when that path is /dev/null.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The word typed after "vorka", and the switches it must complete to.
words=('' / - /h -? /B -H /x ff -5 /hex)
expected=('/? /b /d /h /o' '/? /b /d /h /o' '-? -b -d -h -o' /h -? /B -H '' '' '' '')

# The candidates, in one order whatever the shell's.
normal() { tr -d '[]' <<<"$1" | tr ' ' '\n' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }

# The shells answer each word with a line "[candidates]".
check() {
  local shell=$1 output=$2 index before=$failures
  local -a lines
  mapfile -t lines <<<"$output"
  if [ "${#lines[@]}" -ne "${#words[@]}" ]; then
    echo "FAIL: $shell: ${#lines[@]} answers for ${#words[@]} words:"$'\n'"$output"
    failures=$((failures + 1))
    return
  fi
  for index in "${!words[@]}"; do
    if [ "$(normal "${lines[index]}")" != "$(normal "${expected[index]}")" ]; then
      echo "FAIL: $shell: \"vorka ${words[index]}\" completes to ${lines[index]}, not [${expected[index]}]"
      failures=$((failures + 1))
    fi
  done
  [ "$failures" -eq "$before" ] && echo "ok: $shell completion, ${#words[@]} words"
}

# zsh: compinit must find the function for vorka (its #compdef line); the
# function then runs with the typed word in PREFIX, and compadd keeps the
# candidates that begin with it, as zsh's own matching does by default.
if command -v zsh >/dev/null; then
  # shellcheck disable=SC2016
  output=$(timeout 30 zsh -f -c '
    fpath=($1 $fpath)
    autoload -Uz compinit && compinit -u -D -d $2
    [[ ${_comps[vorka]} == _vorka ]] || { print "compinit gives vorka no _vorka"; exit 1 }
    compadd() {
      local candidate
      for candidate in "${@[${@[(ie)--]}+1,-1]}"; do
        [[ $candidate == $PREFIX* ]] && reply+=($candidate)
      done
    }
    for PREFIX in "${@[3,-1]}"; do
      reply=()
      _vorka
      print -r -- "[$reply]"
    done' _ "$completions" "$work/zcompdump" "${words[@]}" 2>&1)
  check zsh "$output"
else
  echo "skipped: no zsh here"
fi

# fish: its own completion engine, asked with complete -C.
if command -v fish >/dev/null; then
  # shellcheck disable=SC2016
  output=$(HOME=$work XDG_DATA_HOME=$work XDG_CONFIG_HOME=$work timeout 30 fish --no-config -c '
    source $argv[1]; or exit 1
    for word in $argv[2..-1]
      set -l candidates (complete -C "vorka $word" | string replace -r "\t.*" "")
      set -l joined (string join " " -- $candidates)
      echo "[$joined]"
    end' "$completions/vorka.fish" "${words[@]}" 2>&1)
  check fish "$output"
else
  echo "skipped: no fish here"
fi

if [ "$failures" -ne 0 ]; then
  echo "test-completions: $failures failed"
  exit 1
fi
echo "test-completions: all passed"
