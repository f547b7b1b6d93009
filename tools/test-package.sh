#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Checks what a user of Vorka gets, beyond the program itself: the man page
# (mandoc lint), `cmake --install` into a staging root, the Debian package
# (its control fields and contents, then the program unpacked from it and
# run), the bash completion, the examples of README.md and the man page run
# in a real terminal; the same package for arm64, cross-built, its program
# run under qemu; and the Windows zips, 32-bit and 64-bit, when the MinGW
# cross compilers are there. Build directories: build-package,
# build-package-arm64, build-package-win32 and build-package-win64.
set -uo pipefail
source "$(dirname "$0")/suite-lib.sh"
suite_begin package
build=$source_dir/build-package
build_win32=$source_dir/build-package-win32
build_win64=$source_dir/build-package-win64
build_arm64=$source_dir/build-package-arm64

# Every step has a time limit, so the suite cannot hang CI.
run() { timeout "$@"; }

echo "-- man page"
if lint=$(run 60 mandoc -T lint -W warning man/vorka.1 2>&1); then
  ok "mandoc -T lint man/vorka.1"
else
  fail "mandoc -T lint man/vorka.1:"$'\n'"$lint"
fi

echo "-- build"
if ! run 600 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORKA_BUILD_TESTS=OFF >"$work/configure.log" 2>&1 ||
   ! run 900 cmake --build "$build" -j2 >"$work/build.log" 2>&1; then
  cat "$work/configure.log" "$work/build.log"
  fail "the build in $build"
  exit 1
fi

# Runs a program with standard output and error both files, so it has no
# terminal to draw on: the files must stay empty, and the exit status is all
# that comes out. Cases: arguments, then the expected status (low 8 bits).
check_silent_runs() {
  local program=$1 where=$2 status
  local -a cases=("/h ff:255" "-5:251" "/b 101010:42" "/?:0" "/b:0")
  local case arguments expected
  for case in "${cases[@]}"; do
    arguments=${case%:*}
    expected=${case##*:}
    # shellcheck disable=SC2086
    run 10 "$program" $arguments >"$work/out" 2>"$work/err" </dev/null
    status=$?
    if [ "$status" != "$expected" ]; then
      fail "$where: vorka $arguments exited $status, not $expected"
    elif [ -s "$work/out" ] || [ -s "$work/err" ]; then
      fail "$where: vorka $arguments wrote to a file:"$'\n'"$(cat "$work/out" "$work/err")"
    fi
  done
  ok "$where: runs without a terminal give their exit status and write nothing"
}

echo "-- cmake --install"
stage=$work/stage
if DESTDIR=$stage run 120 cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  for file in bin/vorka share/man/man1/vorka.1 share/bash-completion/completions/vorka \
      share/zsh/vendor-completions/_vorka share/fish/vendor_completions.d/vorka.fish; do
    [ -f "$stage/usr/$file" ] || fail "cmake --install put no $file in place"
  done
  [ -x "$stage/usr/bin/vorka" ] || fail "the installed program is not executable"
  cmp -s man/vorka.1 "$stage/usr/share/man/man1/vorka.1" || fail "the installed man page differs"
  check_silent_runs "$stage/usr/bin/vorka" "installed"
  ok "cmake --install"
else
  cat "$work/install.log"
  fail "cmake --install"
fi

echo "-- Debian package"
rm -f "$build"/*.deb
if ! (cd "$build" && run 300 cpack -G DEB >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log"
  fail "cpack -G DEB"
  exit 1
fi
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
architecture=$(dpkg --print-architecture)
package=$build/vorka_${version}_${architecture}.deb
if [ ! -f "$package" ]; then
  fail "cpack made no $package: $(ls "$build"/*.deb 2>/dev/null)"
  exit 1
fi

# The control fields and the files of a package, then the package unpacked
# into a root: package, architecture, root.
check_debian_package() {
  local package=$1 architecture=$2 root=$3
  run 60 dpkg-deb --info "$package" >"$work/info"
  field() { sed -n "s/^ $1: //p" "$work/info"; }
  expect_field() {
    local value
    value=$(field "$1")
    [ "$value" = "$2" ] || fail "$architecture package field $1 is '$value', not '$2'"
  }
  expect_field Package vorka
  expect_field Version "$version"
  expect_field Architecture "$architecture"
  expect_field Section utils
  expect_field Description "Converts numbers into BIN, OCT, DEC and HEX bases"
  [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "$architecture package field Maintainer is '$(field Maintainer)', not 'Name <address>'"
  grep -q '^  Vorka reads one integer' "$work/info" || fail "the $architecture package has no long description"
  grep -q '^ Depends:' "$work/info" && fail "the statically linked program should depend on nothing"
  ok "dpkg-deb --info ($architecture)"

  # The files, with their modes and owners, and no others (directories aside).
  run 60 dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort >"$work/contents"
  cat >"$work/expected-contents" <<'EOF'
-rw-r--r-- root/root ./usr/share/bash-completion/completions/vorka
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/vorka.fish
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_vorka
-rw-r--r-- root/root ./usr/share/man/man1/vorka.1
-rwxr-xr-x root/root ./usr/bin/vorka
EOF
  sort -o "$work/expected-contents" "$work/expected-contents"
  if diff -u "$work/expected-contents" "$work/contents"; then
    ok "dpkg-deb --contents ($architecture)"
  else
    fail "the $architecture package's files differ from the expected ones (above)"
  fi
  run 60 dpkg-deb -x "$package" "$root" || fail "dpkg-deb -x $package"
}

root=$work/root
check_debian_package "$package" "$architecture" "$root"
check_silent_runs "$root/usr/bin/vorka" "unpacked package"

echo "-- bash completion (from the package)"
completion=$root/usr/share/bash-completion/completions/vorka
# Run in a folder of one-letter files: a "?" left open to file-name expansion
# would turn into one of them.
mkdir -p "$work/letters" && touch "$work/letters/"{a,b,x}
if ! result=$(cd "$work/letters" && run 30 bash --norc --noprofile -c '
  source "$1" || exit 1
  complete -p vorka >/dev/null || { echo "no completion for vorka"; exit 1; }
  # Cases: the words before the cursor word, the cursor word, and the
  # expected replies.
  while IFS="|" read -r before word expected; do
    read -r -a COMP_WORDS <<<"$before"
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=(stale)
    _vorka vorka "$word" "${COMP_WORDS[COMP_CWORD - 1]}"
    if [ "${COMPREPLY[*]}" != "$expected" ]; then
      echo "after \"$before\", \"$word\" completes to \"${COMPREPLY[*]}\", not \"$expected\""
    fi
  done <<"CASES"
vorka||/b /o /d /h /?
vorka|/|/b /o /d /h /?
vorka|-|-b -o -d -h -?
vorka|/h|/h
vorka|-?|-?
vorka|/B|/B
vorka|-D|-D
vorka|/x|
vorka|ff|
vorka|-5|
vorka /h|f|
vorka /h ff|/|/b /o /d /h /?
CASES
' _ "$completion" 2>&1); then
  fail "bash completion: $result"
elif [ -n "$result" ]; then
  fail "bash completion:"$'\n'"$result"
else
  ok "bash completion"
fi

echo "-- documentation examples in a terminal (the packaged program)"
if run 600 python3 tools/check_doc_examples.py "$root/usr/bin"; then
  ok "README.md and man page examples"
else
  fail "README.md and man page examples"
fi

echo "-- Debian package for arm64 (cross-built, run under qemu)"
if command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64-static >/dev/null; then
  rm -f "$build_arm64"/*.deb
  if run 600 cmake -S . -B "$build_arm64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-linux-aarch64.cmake" -DVORKA_BUILD_TESTS=OFF \
       >"$work/arm64-configure.log" 2>&1 &&
     run 900 cmake --build "$build_arm64" -j2 >"$work/arm64-build.log" 2>&1 &&
     (cd "$build_arm64" && run 300 cpack -G DEB >"$work/arm64-cpack.log" 2>&1); then
    package_arm64=$build_arm64/vorka_${version}_arm64.deb
    if [ -f "$package_arm64" ]; then
      root_arm64=$work/root-arm64
      check_debian_package "$package_arm64" arm64 "$root_arm64"
      # An aarch64 program (ELF machine 183), statically linked: no interpreter.
      if run 60 python3 - "$root_arm64/usr/bin/vorka" <<'EOF'
import struct, sys
with open(sys.argv[1], "rb") as f:
    elf = f.read()
if elf[:4] != b"\x7fELF" or elf[4] != 2 or struct.unpack_from("<H", elf, 18)[0] != 183:
    sys.exit("not a 64-bit aarch64 ELF program")
phoff, = struct.unpack_from("<Q", elf, 32)
phentsize, phnum = struct.unpack_from("<HH", elf, 54)
if any(struct.unpack_from("<I", elf, phoff + i * phentsize)[0] == 3 for i in range(phnum)):
    sys.exit("dynamically linked: it names an interpreter")
EOF
      then
        ok "the arm64 package holds a static aarch64 program"
      else
        fail "the arm64 package's program"
      fi
      # The packaged program itself, started through the emulator.
      mkdir -p "$work/arm64-bin"
      printf '#!/bin/sh\nexec qemu-aarch64-static %q "$@"\n' "$root_arm64/usr/bin/vorka" >"$work/arm64-bin/vorka"
      chmod +x "$work/arm64-bin/vorka"
      check_silent_runs "$work/arm64-bin/vorka" "arm64 package under qemu"
      if run 600 python3 tools/check_doc_examples.py "$work/arm64-bin"; then
        ok "README.md and man page examples (arm64 package under qemu)"
      else
        fail "README.md and man page examples (arm64 package under qemu)"
      fi
    else
      fail "cpack made no $package_arm64: $(ls "$build_arm64"/*.deb 2>/dev/null)"
    fi
  else
    cat "$work"/arm64-*.log
    fail "the arm64 build or its package"
  fi
else
  echo "skipped: no aarch64 cross compiler or qemu here"
fi

# A Windows zip: build directory, toolchain file, bits (32 or 64).
check_windows_zip() {
  local build_dir=$1 toolchain=$2 bits=$3 zip
  rm -f "$build_dir"/*.zip
  if ! run 600 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
         -DCMAKE_TOOLCHAIN_FILE="$source_dir/$toolchain" -DVORKA_BUILD_TESTS=OFF \
         >"$work/win$bits-configure.log" 2>&1 ||
     ! run 900 cmake --build "$build_dir" -j2 --target vorka >"$work/win$bits-build.log" 2>&1 ||
     ! (cd "$build_dir" && run 300 cpack -G ZIP >"$work/win$bits-cpack.log" 2>&1); then
    cat "$work"/win$bits-*.log
    fail "the $bits-bit Windows build or its zip"
    return
  fi
  zip=$(ls "$build_dir"/*.zip 2>/dev/null | head -n 1)
  # The zip holds the program at its top, as a Windows program of the right
  # kind, beside its README.txt and LICENSE.txt; then the program's headers
  # and resources, checked in full.
  rm -rf "$work/zip$bits" && mkdir -p "$work/zip$bits"
  if listing=$(run 60 python3 - "$zip" "$bits" "$work/zip$bits" <<'EOF'
import struct, sys, zipfile
machines = {"32": 0x14C, "64": 0x8664}
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = archive.namelist()
    if "VORKA.exe" not in names:
        sys.exit("the zip holds no VORKA.exe: %s" % names)
    archive.extract("VORKA.exe", sys.argv[3])
    program = archive.read("VORKA.exe")
pe = struct.unpack_from("<I", program, 0x3C)[0]
if program[:2] != b"MZ" or program[pe:pe + 4] != b"PE\0\0":
    sys.exit("VORKA.exe is no Windows program")
if struct.unpack_from("<H", program, pe + 4)[0] != machines[sys.argv[2]]:
    sys.exit("VORKA.exe is not a %s-bit x86 program" % sys.argv[2])
EOF
  ); then
    ok "Windows zip $(basename "$zip")"
  else
    fail "Windows zip: $listing"
  fi
  run 60 python3 tools/check_windows_zip.py "$zip" || fail "the files of $(basename "$zip")"
  local options=(--icon res/vorka.ico)
  [ "$bits" = 64 ] && options+=(--x86-64)
  if run 60 python3 tools/check_windows_exe.py "$work/zip$bits/VORKA.exe" "${options[@]}" >"$work/check$bits.log" 2>&1; then
    ok "the $bits-bit program in the zip: $(grep -c '^ok' "$work/check$bits.log") checks of its headers and resources"
  else
    cat "$work/check$bits.log"
    fail "tools/check_windows_exe.py on the $bits-bit program in the zip"
  fi
}

echo "-- Windows zips"
if [ -f src/platform/win32/main_win32.cc ] && command -v i686-w64-mingw32-g++-posix >/dev/null &&
   command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  check_windows_zip "$build_win32" cmake/toolchain-mingw-i686.cmake 32
  check_windows_zip "$build_win64" cmake/toolchain-mingw-x86_64.cmake 64
else
  echo "skipped: no MinGW builds here"
fi

if [ "$failures" -ne 0 ]; then
  echo "test-package: $failures failed"
  exit 1
fi
echo "test-package: all passed"
