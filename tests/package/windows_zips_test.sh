#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The release's Windows zips: each holds VORKA.exe at its top, a Windows
# program of the right kind, beside README.txt and LICENSE.txt
# (tests/package/windows_zip.py); the program's headers and resources checked
# in full (tests/package/windows_exe.py), the icon being what res/make_icon.py
# draws; the i686 program a static PE32 console program importing only the
# system's DLLs; and the checker must tell the 64-bit program from a PE32.
#   windows_zips_test.sh DIST
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1
version=$(vorka_version)

if timeout 120 python3 res/make_icon.py "$work/icon.ico" && cmp -s "$work/icon.ico" res/vorka.ico; then
  ok "res/vorka.ico is what res/make_icon.py draws"
else
  fail "res/vorka.ico differs from what res/make_icon.py draws"
fi

for bits in 32 64; do
  cpu=$([ "$bits" = 32 ] && echo i686 || echo x86_64)
  zip=$dist/vorka-$version-Windows-$cpu.zip
  mkdir -p "$work/zip$bits"
  if listing=$(timeout 60 python3 - "$zip" "$bits" "$work/zip$bits" <<'PY'
import struct, sys, zipfile
machines = {"32": 0x14C, "64": 0x8664}
with zipfile.ZipFile(sys.argv[1]) as archive:
    if "VORKA.exe" not in archive.namelist():
        sys.exit("the zip holds no VORKA.exe: %s" % archive.namelist())
    archive.extract("VORKA.exe", sys.argv[3])
    program = archive.read("VORKA.exe")
pe = struct.unpack_from("<I", program, 0x3C)[0]
if program[:2] != b"MZ" or program[pe:pe + 4] != b"PE\0\0":
    sys.exit("VORKA.exe is no Windows program")
if struct.unpack_from("<H", program, pe + 4)[0] != machines[sys.argv[2]]:
    sys.exit("VORKA.exe is not a %s-bit x86 program" % sys.argv[2])
PY
  ); then
    ok "$(basename "$zip") holds a $bits-bit VORKA.exe"
  else
    fail "$(basename "$zip"): $listing"
  fi
  timeout 60 python3 tests/package/windows_zip.py "$zip" || fail "the files of $(basename "$zip")"
  options=(--icon res/vorka.ico)
  [ "$bits" = 64 ] && options+=(--x86-64)
  if timeout 60 python3 tests/package/windows_exe.py "$work/zip$bits/VORKA.exe" "${options[@]}" >"$work/check$bits.log" 2>&1; then
    ok "the $bits-bit program: $(grep -c '^ok' "$work/check$bits.log") checks of its headers and resources"
  else
    cat "$work/check$bits.log"
    fail "tests/package/windows_exe.py on the $bits-bit program"
  fi
done

# The checker itself must tell a 64-bit program file from a 32-bit one.
if timeout 60 python3 tests/package/windows_exe.py "$work/zip64/VORKA.exe" >"$work/check64-as-32.log" 2>&1; then
  fail "tests/package/windows_exe.py takes the x86-64 program for PE32"
elif grep -q '^FAIL PE32' "$work/check64-as-32.log"; then
  ok "tests/package/windows_exe.py rejects the x86-64 program as PE32+"
else
  cat "$work/check64-as-32.log"
  fail "tests/package/windows_exe.py fails the x86-64 program for another reason"
fi

# The i686 program as objdump sees it: a PE32 console program that imports
# only the system's own DLLs, no compiler runtime.
headers=$(timeout 60 i686-w64-mingw32-objdump -f -p "$work/zip32/VORKA.exe")
grep -q 'file format pei-i386' <<<"$headers" || fail "objdump: not pei-i386"
grep -Eq 'Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "objdump: not PE32"
grep -Eq 'Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)' <<<"$headers" ||
  fail "objdump: not the console subsystem"
dlls=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | sort -u)
foreign=$(grep -Eiv '^(kernel32|msvcrt|ucrtbase|ole32|api-ms-win-crt-[a-z0-9-]+)\.dll$' <<<"$dlls")
if [ -z "$foreign" ]; then
  ok "imports only system DLLs: $(tr '\n' ' ' <<<"$dlls")"
else
  fail "imports DLLs that are not the system's: $(tr '\n' ' ' <<<"$foreign")"
fi
check_end
