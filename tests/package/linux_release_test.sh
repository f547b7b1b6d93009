#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Checks the standalone Linux programs of a release folder (tools/release.sh):
#   tests/package/linux_release_test.sh DIST
# For x86_64 and aarch64: vorka-VERSION-Linux-CPU passes
# tests/package/standalone_program.sh; vorka-VERSION-Linux-CPU-NOTICE.txt
# names musl and the GCC runtime with the versions of the Debian packages
# installed here, carries Vorka's licence, musl's copyright file and the GCC
# Runtime Library Exception, and nothing of glibc or of a licence that asks
# for an offer of the sources; SHA256SUMS lists and verifies both files.
# vorka-VERSION-CPU-linux-musl.tar.gz holds the folder of that name with
# that program as vorka, the man page, the completions, a README and the
# notice, exactly these, as root's, with modes 755 and 644.
# Exit status: 0 passed, 1 failed, 125 a tool is missing (prints SKIP).
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIST" >&2; exit 2; }
dist=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
for tool in sha256sum dpkg-query; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 125; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for cpu in x86_64 aarch64; do
  case $cpu in x86_64) architecture=amd64 ;; aarch64) architecture=arm64 ;; esac
  program=vorka-$version-Linux-$cpu
  notice=$program-NOTICE.txt
  for name in "$program" "$notice"; do
    [ -f "$dist/$name" ] || { fail "$dist has no $name"; continue; }
    grep -q " $name\$" "$dist/SHA256SUMS" 2>/dev/null || fail "SHA256SUMS does not list $name"
  done
  if [ ! -f "$dist/$program" ] || [ ! -f "$dist/$notice" ]; then continue; fi
  if ! (cd "$dist" && grep -E " ($program|$notice)\$" SHA256SUMS | sha256sum --check --strict --quiet); then
    fail "SHA256SUMS does not verify $program and $notice"
  fi
  "$source_dir/tests/package/standalone_program.sh" "$dist/$program" "$cpu"
  case $? in 0) ;; 125) echo "note: $program not run here" ;; *) fail "$program" ;; esac

  musl_version=$(dpkg-query -W -f='${Version}' "musl-dev:$architecture" 2>/dev/null) ||
    { echo "SKIP: musl-dev:$architecture is not installed"; exit 125; }
  must_say=(
    "$program: notice of the third-party code in the program"
    "Copyright (c) 2026 The Vorka developers"
    "musl 1.2.3, from Debian's package musl-dev"
    "version $musl_version ($architecture)"
    "Upstream-Name: musl"
    "crtbeginS.o and crtendS.o"
    "GPL-3.0-or-later WITH GCC-exception-3.1"
    "GCC RUNTIME LIBRARY EXCEPTION"
    "Version 3.1, 31 March 2009"
    "requirements of the license of GCC."
    "Nothing of the C++ library (libstdc++)"
  )
  must_not_say=("glibc" "GNU C Library" "LGPL" "LESSER GENERAL PUBLIC" "apt-get source" "written offer")
  for text in "${must_say[@]}"; do
    grep -qF -- "$text" "$dist/$notice" || fail "$notice does not say '$text'"
  done
  for text in "${must_not_say[@]}"; do
    grep -qiF -- "$text" "$dist/$notice" && fail "$notice says '$text'"
  done
  archive=vorka-$version-$cpu-linux-musl
  # mode owner name, as tar lists them
  expected="drwxr-xr-x 0/0 $archive/
-rw-r--r-- 0/0 $archive/NOTICE.txt
-rw-r--r-- 0/0 $archive/README.txt
drwxr-xr-x 0/0 $archive/completions/
-rw-r--r-- 0/0 $archive/completions/_vorka
-rw-r--r-- 0/0 $archive/completions/vorka.bash
-rw-r--r-- 0/0 $archive/completions/vorka.fish
-rwxr-xr-x 0/0 $archive/vorka
-rw-r--r-- 0/0 $archive/vorka.1"
  listed=$(tar --numeric-owner -tvzf "$dist/$archive.tar.gz" | awk '{print $1, $2, $6}')
  [ "$listed" = "$expected" ] ||
    fail "$archive.tar.gz holds"$'\n'"$listed"$'\n'"not"$'\n'"$expected"
  grep -q " $archive.tar.gz\$" "$dist/SHA256SUMS" 2>/dev/null || fail "SHA256SUMS does not list $archive.tar.gz"
  unpacked=$(mktemp -d "${VORKA_EVIDENCE:-${TMPDIR:-/tmp}}/archive-XXXXXX")
  tar -xzf "$dist/$archive.tar.gz" -C "$unpacked"
  # file in the archive | the file it is
  for pair in "vorka|$dist/$program" "NOTICE.txt|$dist/$notice" "README.txt|$source_dir/res/linux-archive-readme.txt" \
      "vorka.1|$source_dir/man/vorka.1" "completions/_vorka|$source_dir/completions/_vorka" \
      "completions/vorka.bash|$source_dir/completions/vorka.bash" \
      "completions/vorka.fish|$source_dir/completions/vorka.fish"; do
    cmp -s "$unpacked/$archive/${pair%%|*}" "${pair#*|}" ||
      fail "$archive.tar.gz: ${pair%%|*} is not ${pair#*|}"
  done
  rm -rf "$unpacked"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok: the standalone Linux programs of $dist, their notices and their archives"
