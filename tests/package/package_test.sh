#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# A Debian package of the release as a user gets it: lintian with every tag
# shown, its control fields, files and documents, the program hardened and
# its debug symbols apart, the package installed by dpkg into a root of its
# own and run (the arm64 one under qemu, with the C library of Debian's
# arm64 cross toolchain), and the examples of README.md
# and the man page run on the packaged program in a real terminal.
#   package_test.sh DIST ARCHITECTURE
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1 architecture=$2
run() { timeout "$@"; }
# The package's version: the program's, and the Debian revision.
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${version%-*}" = "$(vorka_version)" ] ||
  fail "debian/changelog is at version $version, CMakeLists.txt at $(vorka_version)"
package=$dist/vorka_${version}_$architecture.deb
dbgsym=$dist/vorka-dbgsym_${version}_$architecture.deb

# lintian, as a distribution's archive runs it, with every tag shown: no
# tag may come out but those left to the uploader (tests/lib.sh).
# Deliberate ones are overridden, with the reason beside them, in
# debian/vorka.lintian-overrides.
check_lintian() {
  local architecture=$1 output
  output=$(lintian_tags "$package" "$dbgsym")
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
-rw-r--r-- root/root ./usr/share/doc/vorka/changelog.Debian.gz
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

  # The documents: the man page as written, compressed; the changelog as
  # it stands in the sources; the machine-readable copyright file.
  local doc=$root/usr/share/doc/vorka
  zcat "$root/usr/share/man/man1/vorka.1.gz" | cmp -s - man/vorka.1 ||
    fail "the $architecture package's man page is not man/vorka.1"
  zcat "$doc/changelog.Debian.gz" >"$work/changelog"
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "the $architecture package's changelog is not at version $version"
  cmp -s "$work/changelog" debian/changelog ||
    fail "the $architecture package's changelog is not debian/changelog as it stands"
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
  # readelf writes a segment's flags as RWE, with a blank for each missing one.
  awk '$1 == "LOAD" { flags = ""; for (i = 7; i < NF; i++) flags = flags $i }
       $1 == "LOAD" && flags ~ /W/ && flags ~ /E/ {found = 1} END {exit !found}' "$work/segments" &&
    problems+=("a segment both writable and executable")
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
    ok "the $architecture program: PIE, relro, now, NX, stack protector, fortified, stripped, debug symbols apart"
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


default_maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
# (The unit tests in the package build: package.same-bytes builds this
# package in place with them, and gets these bytes.)
check_lintian "$architecture"
root=$work/root
check_debian_package "$package" "$architecture" "$root" "$default_maintainer"
check_hardened_program "$root/usr/bin/vorka" "$dbgsym" "$architecture"
installed=$work/installed
if install_into_root "$package" "$installed"; then
  ok "dpkg -i into a root of its own"
else
  fail "dpkg -i $package into $installed"
fi
bin=$work/bin
mkdir -p "$bin"
if [ "$architecture" = "$(dpkg --print-architecture)" ]; then
  if run 120 apt-get install --simulate --no-install-recommends "$package" >"$work/apt.log" 2>&1; then
    ok "apt-get could install the $architecture package here"
  else
    cat "$work/apt.log"
    fail "apt-get would not install the $architecture package"
  fi
  ln -s "$installed/usr/bin/vorka" "$bin/vorka"
else
  readelf -hW "$installed/usr/bin/vorka" | grep -q 'Machine: *AArch64' ||
    fail "the arm64 package's program is not an AArch64 program"
  printf '#!/bin/sh\nexec qemu-aarch64-static -L /usr/aarch64-linux-gnu %q "$@"\n' \
    "$installed/usr/bin/vorka" >"$bin/vorka"
  chmod +x "$bin/vorka"
fi
check_silent_runs "$bin/vorka" "the installed $architecture package"

echo "-- documentation examples in a terminal (the packaged program)"
if run 600 python3 tests/e2e/doc_examples_test.py "$bin"; then
  ok "README.md and man page examples"
else
  fail "README.md and man page examples"
fi
check_end
