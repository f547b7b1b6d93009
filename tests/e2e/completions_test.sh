#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The shell completions as a user gets them: installed by `cmake --install`
# (or by the Debian package), then found by bash, zsh and fish where each
# shell looks by itself, and asked for the candidates of a table of typed
# command lines.
#   tests/e2e/completions_test.sh BUILD_DIR [PACKAGE.deb]
#   tests/e2e/completions_test.sh --installed
# BUILD_DIR is a configured build of the program (its install rules); with
# PACKAGE.deb, the package's files are checked the same way as an
# installation to /usr. --installed checks the completions that the Debian
# package installed on this system, as its autopkgtest (debian/tests).
#
# Installations to /usr/local and /usr are staged under DESTDIR, and each
# shell's own search path, as it has it on this system for a console login,
# is laid over the stage: a completion installed where the shell does not
# look is not found. An installation to ~/.local, which bash and fish search
# as the user's own, is made for real into a home folder of the test.
# Exit status: 0 passed, 1 failed, 125 skipped (a shell or tool missing).
# shellcheck disable=SC2016  # the shells' own code is in single quotes
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || { [ "$1" = --installed ] && [ $# -ne 1 ]; }; then
  echo "usage: $0 BUILD_DIR [PACKAGE.deb] | --installed" >&2
  exit 2
fi
build= package=
if [ "$1" != --installed ]; then
  build=$(realpath -- "$1")
  package=${2:+$(realpath -- "$2")}
fi
source "$(dirname "$0")/../lib.sh"
work=$(realpath -- "$work")  # the shells and builds below change folders
bash_completion=/usr/share/bash-completion/bash_completion
for tool in ${build:+cmake} zsh fish; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: no $tool here"
    exit 125
  fi
done
if [ ! -f "$bash_completion" ]; then
  echo "SKIP: no bash-completion here ($bash_completion)"
  exit 125
fi
if [ -n "$package" ] && ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: no dpkg-deb here"
  exit 125
fi
if [ -n "$build" ] && [ ! -f "$build/cmake_install.cmake" ]; then
  echo "FAIL: $build is no configured build (no cmake_install.cmake)"
  exit 1
fi


# A command line typed after "vorka": the words before the cursor word, the
# cursor word, and the switches it must complete to (in any order).
cases=(
  "||/b /o /d /h /?"
  "|/|/b /o /d /h /?"
  "|-|-b -o -d -h -?"
  "|/h|/h"
  "|-?|-?"
  "|/B|/B"
  "|-H|-H"
  "|-D|-D"
  "|/x|"
  "|ff|"
  "|-5|"
  "|/hex|"
  "/h|f|"
  "/h ff|/|/b /o /d /h /?"
)

# Whether two lists of words hold the same words, in any order; in the
# shell itself, as it runs for every case of every shell.
same_words() {
  local -a first second
  local word
  local -A counts=()
  read -r -a first <<<"$1"
  read -r -a second <<<"$2"
  [ "${#first[@]}" -eq "${#second[@]}" ] || return 1
  for word in "${first[@]}"; do counts[$word]=$((${counts[$word]:-0} + 1)); done
  for word in "${second[@]}"; do
    [ "${counts[$word]:-0}" -gt 0 ] || return 1
    counts[$word]=$((counts[$word] - 1))
  done
}

# Each word quoted for the shell, as bash's own quoting would give it.
shell_quoted() {
  local word words quoted=()
  read -r -a words <<<"$1"
  for word in "${words[@]}"; do quoted+=("$(printf '%q' "$word")"); done
  printf '%s' "${quoted[*]}"
}

# Each shell prints one line "[candidates]" per case, after a first line
# "from FILE" naming the completion file it loaded.
check_answers() {
  local where=$1 expected_file=$2 output=$3 index failures_before=$failures line
  local before word expected
  local -a lines
  mapfile -t lines <<<"$output"
  if [ "${lines[0]}" != "from $expected_file" ]; then
    fail "$where: the completion did not come from $expected_file:"$'\n'"$output"
    return
  fi
  if [ "${#lines[@]}" -ne $((${#cases[@]} + 1)) ]; then
    fail "$where: $((${#lines[@]} - 1)) answers for ${#cases[@]} cases:"$'\n'"$output"
    return
  fi
  for index in "${!cases[@]}"; do
    IFS='|' read -r before word expected <<<"${cases[index]}"
    # bash inserts a candidate as it stands, so the completion must give it
    # quoted, as zsh and fish quote theirs when they insert them.
    [[ $where == bash,* ]] && expected=$(shell_quoted "$expected")
    line=${lines[index + 1]#[}
    line=${line%]}
    if ! same_words "$line" "$expected"; then
      fail "$where: \"vorka${before:+ $before} $word\" completes to [$line], not [$expected]"
    fi
  done
  [ "$failures" -eq "$failures_before" ] && ok "$where"
}

# The cases as arguments for the shells: before, word, before, word, ...
case_arguments=()
for entry in "${cases[@]}"; do
  IFS='|' read -r before word _ <<<"$entry"
  case_arguments+=("$before" "$word")
done

# The shells run in a folder of one-letter files: a "?" left open to
# file-name expansion would turn into one of them.
letters=$work/letters
mkdir -p "$letters" && touch "$letters"/{a,b,x}

# Search paths as the shells have them here for a login on the console
# (no XDG_DATA_DIRS), with a home folder of the test.
home=$work/home
mkdir -p "$home"
clean_env=(env -i "HOME=$home" "PATH=/usr/bin:/bin" "LANG=C.UTF-8")
mapfile -t zsh_fpath < <("${clean_env[@]}" timeout 30 zsh -f -c 'print -l -- $fpath')
mapfile -t fish_path < <("${clean_env[@]}" timeout 30 fish -c \
  'printf "%s\n" $fish_complete_path')
mapfile -t bash_dirs < <("${clean_env[@]}" timeout 30 bash --norc --noprofile -c '
  printf "%s\n" "${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ":" "\n"')
if [ "${#zsh_fpath[@]}" -eq 0 ] || [ "${#fish_path[@]}" -eq 0 ]; then
  fail "the shells' own search paths could not be read"
  exit 1
fi

# bash: bash-completion's own loader, as on pressing Tab after "vorka",
# with its XDG_DATA_DIRS folders (given as the first argument) searched.
ask_bash() {
  local data_dirs=$1
  (cd "$letters" && "${clean_env[@]}" "XDG_DATA_DIRS=$data_dirs" timeout 60 \
    bash --norc --noprofile -c '
    source "$1" >/dev/null 2>&1
    shift
    __load_completion vorka || { echo "bash-completion found no completion for vorka"; exit 1; }
    shopt -s extdebug
    read -r _ _ file < <(declare -F _vorka)
    echo "from $file"
    while [ $# -ge 2 ]; do
      read -r -a COMP_WORDS <<<"vorka $1"
      COMP_WORDS+=("$2")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMPREPLY=(stale)
      _vorka vorka "$2" "${COMP_WORDS[COMP_CWORD - 1]}"
      echo "[${COMPREPLY[*]}]"
      shift 2
    done' _ "$bash_completion" "${case_arguments[@]}" 2>&1)
}

# zsh: compinit must find the completion on the search path given (its
# #compdef line); the function then runs with the typed word in PREFIX, and
# compadd keeps the candidates that begin with it, as zsh's own matching
# does by default. The search path is passed joined by ":".
ask_zsh() {
  local search_path=$1
  # shellcheck disable=SC2016
  (cd "$letters" && "${clean_env[@]}" timeout 60 zsh -f -c '
    fpath=(${(s.:.)1})
    autoload -Uz compinit && compinit -u -D -d $2
    [[ ${_comps[vorka]} == _vorka ]] || { print "compinit gives vorka no _vorka"; exit 1 }
    compadd() {
      local candidate
      for candidate in "${@[${@[(ie)--]}+1,-1]}"; do
        [[ $candidate == $PREFIX* ]] && reply+=($candidate)
      done
    }
    zmodload zsh/parameter
    autoload +X _vorka
    print -r -- "from ${functions_source[_vorka]}"
    shift 2
    while (( $# >= 2 )); do
      words=(vorka ${=1} $2)
      CURRENT=${#words}
      PREFIX=$2
      reply=()
      _vorka
      print -r -- "[$reply]"
      shift 2
    done' _ "$search_path" "$work/zcompdump" "${case_arguments[@]}" 2>&1)
}

# fish: its own completion engine, asked with complete -C, loading the
# completion from the search path given (joined by ":"). fish loads the
# completion of a command only when the command is there: the installed
# program's folder comes first on PATH.
ask_fish() {
  local search_path=$1 bin=$2
  # shellcheck disable=SC2016
  (cd "$letters" && "${clean_env[@]}" "PATH=$bin:/usr/bin:/bin" "XDG_CONFIG_HOME=$work/fish-config" \
    timeout 60 fish -c '
    set fish_complete_path (string split ":" -- $argv[1])
    complete -C "vorka " >/dev/null
    functions -q __vorka_switches; or begin; echo "fish found no completion for vorka"; exit 1; end
    echo "from "(functions --details __vorka_switches)
    set -l rest $argv[2..-1]
    while test (count $rest) -ge 2
      set -l line "vorka $rest[1] $rest[2]"
      test -z "$rest[1]"; and set line "vorka $rest[2]"
      set -l candidates (complete -C "$line" | string replace -r "\t.*" "")
      echo "["(string join " " -- $candidates)"]"
      set -e rest[1..2]
    end' "$search_path" "${case_arguments[@]}" 2>&1)
}

# A search path laid over a stage: each folder as it lies in the stage.
over_stage() {
  local stage=$1 dir joined=
  shift
  for dir in "$@"; do joined+=${joined:+:}$stage$dir; done
  printf '%s' "$joined"
}

# Where a stage or root holds the one file of a name (none or several: an
# empty answer).
only_file() {
  local found
  found=$(find "$1" -name "$2" -type f)
  [ "$(grep -c . <<<"$found")" -eq 1 ] && printf '%s' "$found"
}

# Checks an installation tree for one prefix: label, root (the stage, or ""
# for a real installation), prefix.
check_tree() {
  local label=$1 root=$2 prefix=$3 file zsh_path
  # bash: bash-completion searches XDG_DATA_DIRS, /usr/local/share and
  # /usr/share when unset, and the user's ~/.local/share.
  if [ -n "$root" ]; then
    check_answers "bash, $label" "$root$prefix/share/bash-completion/completions/vorka" \
      "$(ask_bash "$(over_stage "$root" "${bash_dirs[@]}")")"
  else
    check_answers "bash, $label" "$prefix/share/bash-completion/completions/vorka" \
      "$(ask_bash "$(IFS=:; echo "${bash_dirs[*]}")")"
  fi
  # zsh: its fpath; for a real installation to ~/.local it is not searched.
  if [ -n "$root" ]; then
    zsh_path="$(over_stage "$root" "${zsh_fpath[@]}"):$(IFS=:; echo "${zsh_fpath[*]}")"
  elif [ "$prefix" = /usr ]; then
    zsh_path=$(IFS=:; echo "${zsh_fpath[*]}")
  else
    zsh_path=
  fi
  if [ -n "$zsh_path" ]; then
    file=$(only_file "${root:-$prefix}" _vorka)
    if [ -z "$file" ]; then
      fail "zsh, $label: not one _vorka in the installation"
    else
      check_answers "zsh, $label" "$file" "$(ask_zsh "$zsh_path")"
    fi
  fi
  # fish: its fish_complete_path.
  file=$(only_file "${root:-$prefix}" vorka.fish)
  if [ -z "$file" ]; then
    fail "fish, $label: not one vorka.fish in the installation"
  elif [ -n "$root" ]; then
    check_answers "fish, $label" "$file" \
      "$(ask_fish "$(over_stage "$root" "${fish_path[@]}")" "$root$prefix/bin")"
  else
    check_answers "fish, $label" "$file" "$(ask_fish "$(IFS=:; echo "${fish_path[*]}")" "$prefix/bin")"
  fi
}

if [ -z "$build" ]; then
  check_tree "the package installed on this system" "" /usr
  check_end
fi

for prefix in /usr/local /usr; do
  stage=$work/stage-${prefix//\//-}
  if DESTDIR=$stage timeout 120 cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    check_tree "cmake --install --prefix $prefix" "$stage" "$prefix"
  else
    cat "$work/install.log"
    fail "cmake --install --prefix $prefix"
  fi
done

# The user's own installation, without root: bash and fish find it.
if timeout 120 cmake --install "$build" --prefix "$home/.local" >"$work/install.log" 2>&1; then
  check_tree "cmake --install --prefix ~/.local" "" "$home/.local"
else
  cat "$work/install.log"
  fail "cmake --install --prefix ~/.local"
fi
# Gone again, as the user's own completions would come first.
rm -rf "$home/.local"

if [ -n "$package" ]; then
  root=$work/package
  if timeout 60 dpkg-deb -x "$package" "$root"; then
    check_tree "the package $(basename "$package")" "$root" /usr
  else
    fail "dpkg-deb -x $package"
  fi
fi

check_end
