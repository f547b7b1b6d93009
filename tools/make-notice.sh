#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Writes the notice that goes beside the standalone Linux program, the static
# musl build for CPU (x86_64 or aarch64): what the program holds besides
# Vorka's own code, the versions linked (those of the Debian packages that
# hold the libraries on this machine), and the licences: Vorka's (LICENSE),
# musl's copyright file, and the GCC Runtime Library Exception.
#   tools/make-notice.sh CPU OUTFILE MAP
# MAP, the linker's map of the program (vorka.map in its build folder), names
# what the program holds: the notice lists the members of libgcc.a in it, and
# the script fails when the map shows the C++ library or the exception
# runtime (tests/package/no_cxx_runtime_test.sh), or a C library other than musl's.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

usage() { echo "usage: tools/make-notice.sh x86_64|aarch64 OUTFILE MAP" >&2; exit 2; }
[ $# -eq 3 ] || usage
cpu=$1 outfile=$2 map=$3
case $cpu in
  x86_64) architecture=amd64 compiler=x86_64-linux-gnu-g++ processor=x86-64 ;;
  aarch64) architecture=arm64 compiler=aarch64-linux-gnu-g++ processor=arm64 ;;
  *) usage ;;
esac
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "make-notice.sh: $*" >&2; exit 1; }

# The package that holds a file, and the version of its source package.
package_of() { dpkg -S "$1" 2>/dev/null | sed -n '1s/: .*//p'; }

musl_package=musl-dev:$architecture
musl_version=$(dpkg-query -W -f='${Version}' "$musl_package" 2>/dev/null) ||
  fail "$musl_package is not installed (tools/debian-packages.txt)"
musl_upstream=${musl_version%%-*}
musl_copyright=$(dpkg -L "$musl_package" | grep -m1 '/copyright$') || fail "$musl_package has no copyright file"

command -v "$compiler" >/dev/null || fail "no $compiler"
crtbegin=$(realpath "$("$compiler" -print-file-name=crtbeginS.o)")
gcc_package=$(package_of "$crtbegin")
[ -n "$gcc_package" ] || fail "no package holds $crtbegin"
read -r gcc_version gcc_source gcc_source_version < <(
  dpkg-query -W -f='${Version} ${source:Package} ${source:Version}\n' "$gcc_package")
# The doc folder of the package that holds GCC's runtime (a link to the
# compiler's own), and in its copyright file the exception's text.
gcc_copyright=/usr/share/doc/${gcc_package%%:*}/copyright
[ -r "$gcc_copyright" ] || fail "no copyright file $gcc_copyright"
exception=$(sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^requirements of the license of GCC\.$/p' "$gcc_copyright")
case $exception in
  *"Version 3.1, 31 March 2009"*"requirements of the license of GCC.") ;;
  *) fail "$gcc_copyright does not hold the GCC Runtime Library Exception, version 3.1" ;;
esac

[ -r "$map" ] || fail "cannot read $map"
tests/package/no_cxx_runtime_test.sh "$map" >&2 || fail "$map: the program holds the C++ library or the exception runtime"
grep -q "/$cpu-linux-musl/libc\.a(" "$map" || fail "$map: the program holds no musl C library for $cpu"
if grep -Eq '(^|[/[:space:]])libc\.a\(' <(grep -v "/$cpu-linux-musl/libc\.a(" "$map"); then
  fail "$map: the program holds another C library than musl's"
fi
for file in crtbeginS.o crtendS.o; do
  grep -q "/$file\$" "$map" || fail "$map: the program is not linked with GCC's $file, as the notice says"
done
libgcc_part="GCC's start-up files crtbeginS.o and crtendS.o"
mapfile -t libgcc_members < <(grep -Eo 'libgcc\.a\([^)]*\)' "$map" | sed 's/^libgcc\.a(\(.*\))$/\1/' | sort -u)
if [ ${#libgcc_members[@]} -eq 0 ]; then
  libgcc_part+=", and nothing of libgcc"
else
  libgcc_part+=", and of libgcc the routines of ${libgcc_members[*]}"
fi

mkdir -p "$(dirname "$outfile")"
{
  cat <<NOTICE
vorka-$version-Linux-$cpu: notice of the third-party code in the program

Vorka is under the MIT licence; its licence, the file LICENSE of its
sources, follows this notice. This program file is linked statically, so
that it runs on any Linux for $processor processors without libraries of
its own, and therefore also holds:

1. Parts of musl, the C library: start-up code (with the relocation of
   a position-independent static program), system-call wrappers and
   string functions.
   Licence: MIT; a few of musl's files are in the public domain or under
   other permissive licences (BSD, ISC). musl's copyright file, which
   follows Vorka's licence, names them all.
   Linked version: musl $musl_upstream, from Debian's package musl-dev
   version $musl_version ($architecture).

NOTICE
  fold -s -w 70 <<<"2. $libgcc_part." | sed 's/ *$//; 2,$s/^/   /'
  cat <<NOTICE
   Licence: GPL-3.0-or-later WITH GCC-exception-3.1. The GCC Runtime
   Library Exception, version 3.1, whose text ends this file, lets a
   program compiled by GCC carry these parts under terms of its own
   choice.
   Linked version: from Debian's package ${gcc_package%%:*} version
   $gcc_version, built from the source package $gcc_source version
   $gcc_source_version.

Nothing of the C++ library (libstdc++) and nothing of the exception
runtime (libgcc_eh, the unwinder) is in the program. None of these terms
asks for source code to be offered with the program; Vorka's own sources
are all under the MIT licence.

The licence of Vorka, musl's copyright file (on Debian:
$musl_copyright) and the GCC Runtime Library
Exception follow.

NOTICE
  cat LICENSE
  printf '\n\n'
  cat "$musl_copyright"
  printf '\n\n'
  printf '%s\n' "$exception"
} >"$outfile"
