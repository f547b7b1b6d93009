#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Runs commands in a fresh, minimal Debian 12 ("bookworm") made only from
# Debian's packages, in a clean clone of this checkout: to show that the
# README's commands need nothing that this machine happens to have.
#
#   tools/fresh-debian.sh [OPTIONS] FOLDER [COMMAND...]
#
# FOLDER (made if missing; relative to the current folder) keeps the base
# system, mmdebstrap's minbase variant, as bookworm-minbase.tar, so that a
# second run starts in seconds; --refresh-base makes it again. Each run
# unpacks it anew into FOLDER/root, clones the checkout's last commit (HEAD;
# uncommitted changes are not in it) into /root/vorka, mounts /proc, /sys,
# /dev, /dev/pts, /dev/shm and binfmt_misc there as a booted machine has
# them, copies /etc/resolv.conf and the certificate authorities added to
# the host's (/usr/local/share/ca-certificates), and runs each COMMAND in
# turn with bash in /root/vorka, as root, with no standard input, stopping
# at the first that fails. The default commands are the README's two:
#   tools/setup-debian.sh && cmake --preset default && cmake --build --preset default && build/vorka /h ff; test $? = 255
#   tools/setup-debian.sh --all && cmake --workflow --preset full
# Each command's time and status is printed as
#   fresh-debian: COMMAND: N s, status S
# The script exits with the first failing command's status (0 if all pass).
#
# The mounts live in a mount namespace of the run's own and the commands in
# a PID namespace of their own: whatever way the run ends, every process it
# started is ended and everything is unmounted, then FOLDER/root is removed
# (kept with --keep-root). binfmt_misc is one for the whole machine: what
# the commands register there (tools/binfmt-qemu.sh) stays registered, as
# it would after a run on the machine itself; other runs may be using it.
#
# Options:
#   --refresh-base     make the base system again, from today's packages
#   --keep-root        leave FOLDER/root after the run, to look into
#   --reuse-root       run in the root that a run with --keep-root left,
#                      instead of a fresh one (for looking into a result;
#                      it shows nothing about a fresh system)
#   --timeout SECONDS  time limit of each command (default 7200)
# Needs root, mmdebstrap and git; deletes nothing in FOLDER but what it
# made there (FOLDER/root, its tarball), and refuses a non-empty FOLDER that
# it did not make, the checkout and any folder inside or around it.
# The functions run from traps and in the namespace are called indirectly.
# shellcheck disable=SC2317
set -euo pipefail

usage() {
  sed -n '/^#   tools\/fresh-debian.sh/,/^# it did not make/p' "$0" | sed 's/^# \{0,1\}//'
}

refresh_base=
keep_root=
reuse_root=
limit=7200
while [ $# -gt 0 ]; do
  case $1 in
    --refresh-base) refresh_base=yes ;;
    --keep-root) keep_root=yes ;;
    --reuse-root) reuse_root=yes ;;
    --timeout)
      if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then usage >&2; exit 2; fi
      limit=$2
      shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; break ;;
    -*) usage >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
if [ $# -lt 1 ] || [ -z "$1" ]; then usage >&2; exit 2; fi
# Relative to the caller's folder: resolved before anything changes folder.
folder=$(realpath -m -- "$1")
shift
if [ $# -gt 0 ]; then
  commands=("$@")
else
  commands=(
    'tools/setup-debian.sh && cmake --preset default && cmake --build --preset default && build/vorka /h ff; test $? = 255'
    'tools/setup-debian.sh --all && cmake --workflow --preset full'
  )
fi

say() { echo "fresh-debian: $*"; }
die() { echo "fresh-debian: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "run it as root (it makes a Debian system and mounts in it)"
for tool in mmdebstrap git unshare chroot tar timeout; do
  command -v "$tool" >/dev/null || die "needs $tool, which is not installed"
done

script=$(realpath "$0")
checkout=$(git -C "$(dirname "$script")" rev-parse --show-toplevel)
checkout=$(realpath "$checkout")
common=$(realpath "$(git -C "$checkout" rev-parse --git-common-dir)")
head=$(git -C "$checkout" rev-parse HEAD)
branch=$(git -C "$checkout" symbolic-ref --quiet --short HEAD || true)

# inside A B: whether path A is B or lies below it.
inside() { [ "$1" = "$2" ] || [[ $1 == "${2%/}/"* ]]; }
for kept in "$checkout" "$common"; do
  if inside "$kept" "$folder"; then
    die "refusing $folder: it is or holds the checkout or its repository ($kept)"
  fi
  if inside "$folder" "$kept"; then
    die "refusing $folder: it lies inside the checkout or its repository ($kept); give a folder outside it"
  fi
done

marker_name=.vorka-fresh-debian
base=$folder/bookworm-minbase.tar
root=$folder/root
if [ -e "$folder" ] || [ -L "$folder" ]; then
  if [ ! -d "$folder" ] || [ -L "$folder" ]; then die "refusing $folder: not a folder"; fi
  if [ ! -e "$folder/$marker_name" ] && [ -n "$(ls -A "$folder")" ]; then
    die "refusing $folder: it is not empty and was not made by tools/fresh-debian.sh (no $marker_name in it)"
  fi
else
  mkdir -p "$folder"
fi
echo "Made by tools/fresh-debian.sh, which deletes only root/ and its tarballs here." >"$folder/$marker_name"

# Whether anything is mounted at or below the root: nothing may be before
# it is removed (the run's mounts are in its own namespace, but a mount
# made there by hand would be followed by rm).
mounted_below() {
  awk -v root="$1" '{ gsub(/\\040/, " ", $5); if ($5 == root || index($5, root "/") == 1) found = 1 }
                    END { exit !found }' /proc/self/mountinfo
}
remove_root() {
  [ -e "$root" ] || return 0
  if mounted_below "$root"; then
    echo "fresh-debian: not removing $root: something is mounted in it" >&2
    return 1
  fi
  rm -rf --one-file-system -- "$root"
}

# bounded SECONDS COMMAND...: the command with a time limit, waited for in
# the background so that a signal is acted on at once.
step=
bounded() {
  local limit=$1 code=0 started=$SECONDS
  shift
  timeout -k 60 "$limit" "$@" </dev/null &
  step=$!
  wait "$step" || code=$?
  step=
  # 124 is also the status of a command that ran out of its own time.
  if [ "$code" -eq 124 ] && [ $((SECONDS - started)) -ge "$limit" ]; then
    echo "TIMEOUT: fresh-debian: $1: no end within $limit s" >&2
  fi
  return "$code"
}

made_root=
finish() {
  set +e
  trap '' INT TERM HUP
  if [ -n "$step" ]; then
    # timeout passes the signal on to its process group, the namespace's
    # first process among them, which ends everything in it and unmounts.
    kill -TERM "$step" 2>/dev/null
    wait "$step" 2>/dev/null
  fi
  rm -f -- "$base.part"
  if [ -n "$made_root" ]; then
    if [ -z "$keep_root" ]; then
      remove_root && say "removed $root"
    else
      say "kept $root"
    fi
  fi
}
trap 'finish' EXIT
trap 'say "interrupted (SIGINT), ending the run"; exit 130' INT
trap 'say "terminated (SIGTERM), ending the run"; exit 143' TERM
trap 'say "hung up (SIGHUP), ending the run"; exit 129' HUP

if [ -n "$reuse_root" ]; then
  [ -d "$root/root/vorka" ] || die "--reuse-root: no root in $folder (run once with --keep-root)"
  say "reusing $root as the last run left it"
  made_root=yes
else
  if [ -n "$refresh_base" ] || [ ! -f "$base" ]; then
    say "making the base system (mmdebstrap, Debian 12 minbase) into $base"
    started=$(date +%s)
    rm -f -- "$base.part"
    # A fresh installation's sources: the release, its updates and security.
    bounded 1800 mmdebstrap --quiet --variant=minbase --mode=root --format=tar bookworm "$base.part" \
      "deb http://deb.debian.org/debian bookworm main" \
      "deb http://deb.debian.org/debian bookworm-updates main" \
      "deb http://deb.debian.org/debian-security bookworm-security main" ||
      die "mmdebstrap failed"
    mv -- "$base.part" "$base"
    say "base system: $(($(date +%s) - started)) s, $(du -h "$base" | cut -f1)"
  fi
  remove_root || exit 1
  made_root=yes
  mkdir "$root"
  bounded 600 tar -x --numeric-owner --xattrs --xattrs-include='*' -f "$base" -C "$root" ||
    die "cannot unpack $base"
  if [ -n "$(git -C "$checkout" status --porcelain --untracked-files=no)" ]; then
    say "note: the checkout has uncommitted changes; the root gets its last commit only"
  fi
  bounded 600 git clone --quiet --no-local --no-checkout "$checkout" "$root/root/vorka" ||
    die "cannot clone $checkout"
  if [ -n "$branch" ]; then
    git -C "$root/root/vorka" checkout --quiet -B "$branch" "$head"
  else
    git -C "$root/root/vorka" checkout --quiet --detach "$head"
  fi
  say "cloned $checkout at ${branch:-HEAD} ($(git -C "$checkout" log -1 --format='%h %s' HEAD))"
fi
# The network's settings, as the host has them: its name servers, and the
# certificate authorities that its administrator added (a network that
# inspects TLS has one of its own). Debian keeps those apart from its own,
# in /usr/local/share/ca-certificates, where the root's ca-certificates
# finds them when a command installs it.
rm -f -- "$root/etc/resolv.conf"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -RL /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi

# The part that mounts and runs, started by unshare as the first process of
# a new PID namespace with a private mount namespace.
run_inside() {
  # Globals, not locals: the traps use them after the function is left.
  root=$1 limit=$2 binfmt_host=$3
  shift 3
  mounts=() status=0
  binfmt=$root/proc/sys/fs/binfmt_misc
  local command started finished code

  # The namespace's processes but its first (this shell), as "PID NAME".
  namespace_processes() {
    local dir name
    for dir in "$root"/proc/[0-9]*; do
      # Not this shell, nor the subshell that lists them.
      [ "${dir##*/}" = 1 ] || [ "${dir##*/}" = "$BASHPID" ] && continue
      read -r name 2>/dev/null <"$dir/comm" && echo "${dir##*/} $name"
    done
  }
  end_processes() {
    # kill -1 from the namespace's first process reaches every other
    # process of the namespace, and nothing outside it.
    local signal left
    left=$(namespace_processes)
    [ -z "$left" ] && return 0
    echo "fresh-debian: ending what still runs:" "$(echo "$left" | tr '\n' ' ')" >&2
    for signal in TERM KILL; do
      kill "-$signal" -1 2>/dev/null
      for _ in $(seq 50); do
        wait 2>/dev/null  # reaps the ended ones that were handed to this shell
        [ -z "$(namespace_processes)" ] && return 0
        sleep 0.2
      done
    done
  }
  unmount_all() {
    local i
    [ -e "$root/proc/1" ] && end_processes
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
      timeout 60 umount "${mounts[i]}" 2>/dev/null ||
        timeout 60 umount --lazy "${mounts[i]}" ||
        echo "fresh-debian: cannot unmount ${mounts[i]}" >&2
    done
    mounts=()
  }
  mount_at() {
    local target=$1
    shift
    timeout 60 mount "$@" "$target" || return 1
    mounts+=("$target")
  }
  trap 'unmount_all' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP

  # A new proc shows this namespace's processes, as a machine shows its own.
  mount_at "$root/proc" -t proc proc
  mount_at "$root/sys" -t sysfs sysfs
  mount_at "$root/dev" --bind /dev
  mount_at "$root/dev/pts" --bind /dev/pts
  mount_at "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  # systemd mounts binfmt_misc at boot; the host's, if it has it mounted.
  if [ -n "$binfmt_host" ]; then
    mount_at "$binfmt" --bind "$binfmt_host"
  else
    mount_at "$binfmt" -t binfmt_misc binfmt_misc
  fi

  local index=0
  for command in "$@"; do
    index=$((index + 1))
    started=$(date +%s)
    code=0
    # In the background, waited for: a signal is acted on at once.
    timeout -k 30 "$limit" chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root \
      SHELL=/bin/bash PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      ${TERM:+TERM=$TERM} /bin/bash -c "cd /root/vorka && { $command
}" </dev/null &
    wait $! || code=$?
    finished=$(date +%s)
    echo "fresh-debian: $command: $((finished - started)) s, status $code"
    [ "$code" -eq 124 ] && echo "TIMEOUT: fresh-debian: $command: no end within $limit s"
    if [ "$code" -ne 0 ]; then
      status=$code
      local rest
      for rest in "${@:index+1}"; do echo "fresh-debian: not run: $rest"; done
      break
    fi
  done
  exit "$status"
}

# binfmt_misc: the host's, if it has it mounted; otherwise the machine's
# one instance, mounted in the run's namespace only.
binfmt_host=
[ -e /proc/sys/fs/binfmt_misc/register ] && binfmt_host=/proc/sys/fs/binfmt_misc
status=0
# The function goes in through the environment, and no further.
# shellcheck disable=SC2016
FRESH_DEBIAN_INSIDE=$(declare -f run_inside) \
  bounded $((limit * ${#commands[@]} + 300)) unshare --mount --propagation private --pid --fork -- \
  bash -c 'eval "$FRESH_DEBIAN_INSIDE"; unset FRESH_DEBIAN_INSIDE; run_inside "$@"' fresh-debian \
  "$root" "$limit" "$binfmt_host" "${commands[@]}" || status=$?
exit "$status"
