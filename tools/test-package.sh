#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Checks what a user of Vorka gets, beyond the program itself: the man page
# (mandoc lint), `cmake --install` into a staging root, the Debian packages
# built by debian/rules (lintian with every tag shown, their control fields,
# files and documents, the program hardened and its debug symbols apart,
# the package installed by dpkg into a root of its own and run), the bash
# completion, the examples of README.md and the man page run in a real
# terminal; the same packages for arm64, cross-built, their program run
# under qemu; and the Windows zips, 32-bit and 64-bit, when the MinGW cross
# compilers are there. Build directories: build-package,
# build-package-deb-ARCH, build-package-win32 and build-package-win64.
set -uo pipefail
source "$(dirname "$0")/suite-lib.sh"
suite_begin package
build=$source_dir/build-package
build_win32=$source_dir/build-package-win32
build_win64=$source_dir/build-package-win64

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

echo "-- Debian packages (debian/rules, built by dpkg-buildpackage)"
version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "debian/changelog is at version $changelog_version, CMakeLists.txt at $version"
architecture=$(dpkg --print-architecture)
# The package's date, and that of its newest changelog entry: the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH

# Builds the packages for an architecture into build-package-deb-ARCH;
# further arguments are set in the environment of the build.
build_debian_packages() {
  local architecture=$1
  shift
  if ! run 1500 env "$@" tools/build-deb.sh "$architecture" "$source_dir/build-package-deb-$architecture" \
       >"$work/deb-$architecture.log" 2>&1; then
    cat "$work/deb-$architecture.log"
    fail "tools/build-deb.sh $architecture"
    return 1
  fi
}

# lintian, as a distribution's archive runs it, with every tag shown: no
# tag may come out. Deliberate ones are overridden, with the reason beside
# them, in debian/vorka.lintian-overrides.
check_lintian() {
  local architecture=$1 output
  output=$(run 300 lintian --pedantic -I -E \
             "$source_dir/build-package-deb-$architecture/vorka_${version}_$architecture.deb" \
             "$source_dir/build-package-deb-$architecture/vorka-dbgsym_${version}_$architecture.deb" \
             2>&1 | grep -v '^running with root privileges')
  if [ -n "$output" ]; then
    fail "lintian --pedantic -I -E on the $architecture packages:"$'\n'"$output"
  else
    ok "lintian --pedantic -I -E: no tag on the $architecture packages"
  fi
}

# The control fields and the files of a package, then the package unpacked
# into a root: package, architecture, root, maintainer.
check_debian_package() {
  local package=$1 architecture=$2 root=$3 maintainer=$4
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
  expect_field Maintainer "$maintainer"
  expect_field Description "Converts numbers into BIN, OCT, DEC and HEX bases"
  grep -q '^  Vorka reads one integer' "$work/info" || fail "the $architecture package has no long description"
  [[ $(field Depends) =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]] ||
    fail "the $architecture package depends on '$(field Depends)', not on the C library alone"
  ok "dpkg-deb --info ($architecture)"

  # The files, with their modes and owners, and no others (directories aside).
  run 60 dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sort >"$work/contents"
  cat >"$work/expected-contents" <<'EOF'
-rw-r--r-- root/root ./usr/share/bash-completion/completions/vorka
-rw-r--r-- root/root ./usr/share/doc/vorka/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vorka/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/vorka
-rw-r--r-- root/root ./usr/share/man/man1/vorka.1.gz
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/vorka.fish
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_vorka
-rwxr-xr-x root/root ./usr/bin/vorka
EOF
  sort -o "$work/expected-contents" "$work/expected-contents"
  if diff -u "$work/expected-contents" "$work/contents"; then
    ok "dpkg-deb --contents ($architecture)"
  else
    fail "the $architecture package's files differ from the expected ones (above)"
  fi
  run 60 dpkg-deb -x "$package" "$root" || fail "dpkg-deb -x $package"

  # The documents: the man page as written, compressed; the changelog,
  # its newest entry dated by the sources' time; the machine-readable
  # copyright file.
  local doc=$root/usr/share/doc/vorka
  zcat "$root/usr/share/man/man1/vorka.1.gz" | cmp -s - man/vorka.1 ||
    fail "the $architecture package's man page is not man/vorka.1"
  zcat "$doc/changelog.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the $architecture package's changelog is not at version $version"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)" = "$SOURCE_DATE_EPOCH" ] ||
    fail "the $architecture package's changelog is not dated by the last commit"
  head -n 1 "$doc/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the $architecture package's copyright file is not machine-readable"
  grep -qx 'Copyright: 2026 The Vorka developers' "$doc/copyright" &&
    grep -qx 'License: MIT' "$doc/copyright" ||
    fail "the $architecture package's copyright file does not name the MIT licence and its holders"
  ok "man page, changelog and copyright ($architecture)"
}

# The packaged program is a hardened position-independent program, linked
# against the system's C library, stripped, with its debug symbols in the
# dbgsym package. Program, dbgsym package, architecture.
check_hardened_program() {
  local program=$1 dbgsym=$2 architecture=$3 problems=() sections build_id
  readelf -hW "$program" | grep -q 'Type: *DYN' || problems+=("not position-independent (ELF type)")
  readelf -dW "$program" >"$work/dynamic"
  grep -q 'FLAGS_1.*PIE' "$work/dynamic" || problems+=("no PIE flag")
  grep -q 'FLAGS_1.*NOW' "$work/dynamic" || problems+=("not bound at load time (-z now)")
  grep -q 'NEEDED.*\[libc\.so\.6\]' "$work/dynamic" || problems+=("not linked against libc.so.6")
  readelf -lW "$program" >"$work/segments"
  grep -q 'GNU_RELRO' "$work/segments" || problems+=("no read-only relocations (-z relro)")
  grep -q 'INTERP' "$work/segments" || problems+=("no program interpreter: linked statically")
  awk '$1 == "GNU_STACK" && $7 ~ /E/ {found = 1} END {exit !found}' "$work/segments" &&
    problems+=("an executable stack")
  readelf --dyn-syms -W "$program" >"$work/symbols"
  grep -q ' __stack_chk_fail' "$work/symbols" || problems+=("no stack protector")
  grep -Eq ' __[a-z0-9_]+_chk(@|$)' <(grep -v '__stack_chk' "$work/symbols") ||
    problems+=("no checked (_FORTIFY_SOURCE) functions")
  sections=$(readelf -SW "$program" | grep -oE '\.(comment|symtab|debug_[a-z_]+)\b' | sort -u | tr '\n' ' ')
  [ -n "$sections" ] && problems+=("unneeded sections left: $sections")
  build_id=$(readelf -n "$program" | sed -n 's/.*Build ID: //p')
  mkdir -p "$work/dbgsym-$architecture"
  run 60 dpkg-deb -x "$dbgsym" "$work/dbgsym-$architecture"
  [ -n "$build_id" ] &&
    [ -f "$work/dbgsym-$architecture/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
    problems+=("no debug symbols for build ID '$build_id' in vorka-dbgsym")
  if [ "${#problems[@]}" -eq 0 ]; then
    ok "the $architecture program: PIE, relro, now, stack protector, fortified, stripped, debug symbols apart"
  else
    local problem
    for problem in "${problems[@]}"; do fail "the $architecture program: $problem"; done
  fi
}

# The package installed by dpkg itself, into a root of its own (not this
# machine's), after apt has checked that this machine could take it.
install_into_root() {
  local package=$1 root=$2
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  run 120 dpkg --root="$root" --force-not-root --force-depends --force-architecture \
    --log=/dev/null -i "$package" >"$work/dpkg-install.log" 2>&1 || {
    cat "$work/dpkg-install.log"
    return 1
  }
  [ "$(dpkg --root="$root" -s vorka 2>/dev/null | sed -n 's/^Status: //p')" = "install ok installed" ]
}

default_maintainer=$(sed -n 's/^VORKA_MAINTAINER ?= //p' debian/rules)
build_debian_packages "$architecture" || exit 1
deb_folder=$source_dir/build-package-deb-$architecture
package=$deb_folder/vorka_${version}_$architecture.deb
grep -q 'tests passed' "$deb_folder/build.log" && ok "the unit tests passed in the package build" ||
  fail "the package build ran no unit tests"
check_lintian "$architecture"
root=$work/root
check_debian_package "$package" "$architecture" "$root" "$default_maintainer"
check_hardened_program "$root/usr/bin/vorka" "$deb_folder/vorka-dbgsym_${version}_$architecture.deb" "$architecture"
if run 120 apt-get install --simulate --no-install-recommends "$package" >"$work/apt.log" 2>&1; then
  ok "apt-get could install the $architecture package here"
else
  cat "$work/apt.log"
  fail "apt-get would not install the $architecture package"
fi
installed=$work/installed
if install_into_root "$package" "$installed"; then
  ok "dpkg -i into a root of its own"
  check_silent_runs "$installed/usr/bin/vorka" "installed package"
else
  fail "dpkg -i $package into $installed"
fi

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

echo "-- Debian packages for arm64 (cross-built, run under qemu)"
if command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64-static >/dev/null; then
  # Built for another maintainer, as a distribution would name itself.
  maintainer="A Packager <packager@example.net>"
  if build_debian_packages arm64 VORKA_MAINTAINER="$maintainer"; then
    deb_folder=$source_dir/build-package-deb-arm64
    check_lintian arm64
    root_arm64=$work/root-arm64
    check_debian_package "$deb_folder/vorka_${version}_arm64.deb" arm64 "$root_arm64" "$maintainer"
    readelf -hW "$root_arm64/usr/bin/vorka" | grep -q 'Machine: *AArch64' ||
      fail "the arm64 package's program is not an AArch64 program"
    check_hardened_program "$root_arm64/usr/bin/vorka" "$deb_folder/vorka-dbgsym_${version}_arm64.deb" arm64
    # The package installed by dpkg, its program started through the
    # emulator with the C library of Debian's arm64 cross toolchain.
    installed_arm64=$work/installed-arm64
    if install_into_root "$deb_folder/vorka_${version}_arm64.deb" "$installed_arm64"; then
      ok "dpkg -i of the arm64 package into a root of its own"
    else
      fail "dpkg -i of the arm64 package into $installed_arm64"
    fi
    mkdir -p "$work/arm64-bin"
    printf '#!/bin/sh\nexec qemu-aarch64-static -L /usr/aarch64-linux-gnu %q "$@"\n' \
      "$installed_arm64/usr/bin/vorka" >"$work/arm64-bin/vorka"
    chmod +x "$work/arm64-bin/vorka"
    check_silent_runs "$work/arm64-bin/vorka" "arm64 package under qemu"
    if run 600 python3 tools/check_doc_examples.py "$work/arm64-bin"; then
      ok "README.md and man page examples (arm64 package under qemu)"
    else
      fail "README.md and man page examples (arm64 package under qemu)"
    fi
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
