#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Lets the kernel start programs of the named processors through qemu's
# user-mode emulators (package qemu-user-static): registers qemu-CPU with
# binfmt_misc, unless it is there already. Needs root the first time.
#   tools/binfmt-qemu.sh i386 aarch64 riscv64
# i386: these machines' kernels run no 32-bit x86 code themselves, and
# Wine's 32-bit loader is such a program. The others: programs that start
# themselves again by execv, as GoogleTest's death tests do.
# Debian describes each emulator in /usr/lib/binfmt.d, where systemd-binfmt
# registers them at boot; where that did not run, this does it. It has no
# file for i386 on x86-64 hosts, so that entry is written here.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -uo pipefail
binfmt=/proc/sys/fs/binfmt_misc
i386_entry=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F'

# One at a time: suites run side by side, and a second mount would hide
# what was registered under the first. The lock is in the system's folder
# of locks: the checks each have a /tmp of their own.
lock_folder=/run/lock
[ -d "$lock_folder" ] && [ -w "$lock_folder" ] || lock_folder=/tmp
exec 9>"$lock_folder/vorka-binfmt-qemu.lock"
timeout 60 flock 9 || echo "binfmt-qemu: going on without the lock" >&2
if [ ! -e "$binfmt/register" ]; then
  timeout 10 mount -t binfmt_misc binfmt_misc "$binfmt" || {
    echo "binfmt-qemu: cannot mount binfmt_misc on $binfmt" >&2
    exit 1
  }
fi
status=0
for cpu in "$@"; do
  [ -e "$binfmt/qemu-$cpu" ] && continue
  if [ -f "/usr/lib/binfmt.d/qemu-$cpu.conf" ]; then
    entry=$(grep -m1 "^:qemu-$cpu:" "/usr/lib/binfmt.d/qemu-$cpu.conf")
  elif [ "$cpu" = i386 ]; then
    entry=$i386_entry
  else
    entry=
  fi
  # The kernel itself reads the \x escapes of the entry.
  [ -n "$entry" ] && printf '%s' "$entry" >"$binfmt/register"
  if [ ! -e "$binfmt/qemu-$cpu" ]; then
    echo "binfmt-qemu: cannot register qemu-$cpu" >&2
    status=1
  fi
done
exit $status
