# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Bash completion for vorka: completes the switches /b /o /d /h /? and their
# "-" forms. The value itself is free text, so nothing else is offered.

_vorka() {
  # The word as typed, less the quotes and backslashes that quote it.
  local cur=${COMP_WORDS[COMP_CWORD]//[\\\'\"]/}
  local lead=/ letter quoted
  local -a letters=(b o d h '?')
  COMPREPLY=()

  case $cur in
    '') ;;
    /* | -*) lead=${cur:0:1} ;;
    *) return 0 ;;
  esac
  # A capital typed after the switch character asks for capitals.
  if [[ ${cur:1:1} == [BODH] ]]; then
    letters=(B O D H)
  fi

  # Matched by hand: "?" must never be expanded against file names. Bash
  # inserts a candidate as it stands, so each is quoted here, as zsh and
  # fish quote theirs: /? goes in as /\?, which no shell takes as a pattern.
  for letter in "${letters[@]}"; do
    [[ $lead$letter == "$cur"* ]] || continue
    printf -v quoted '%q' "$lead$letter"
    COMPREPLY+=("$quoted")
  done
  return 0
}

complete -F _vorka vorka VORKA VORKA.exe vorka.exe
