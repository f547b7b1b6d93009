#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Proves from the linker's map of a program (vorka.map, which the build writes
# beside the program) that nothing of the compiled C++ library and nothing of
# the exception runtime went into it: no member of libstdc++.a, libsupc++.a,
# libc++.a, libc++abi.a, libgcc_eh.a or libunwind.a. The program uses only the
# header-only part of the C++ library and throws nothing, so none of them may
# be there; libgcc.a (arithmetic helpers) and the C library may.
#
#   tests/package/no_cxx_runtime_test.sh MAP...   each map: 0 when clean, 1 when not
#   tests/package/no_cxx_runtime_test.sh --self-test
#       links, with the machine's g++, a static program that throws and
#       catches and a static program that does nothing (glibc's static C
#       library brings the unwinder along), and with musl-gcc a static C
#       program; the check must reject the first two and accept the third.
#
# A map is read only when it lists a member of a C library archive (libc.a),
# so that an empty map, or one in a format not understood, cannot pass.
# Exit status: 0 passed, 1 failed, 125 a tool is missing (prints SKIP).
set -uo pipefail

# An archive member as the GNU linker and lld name it in a map: the archive's
# path, then the member's name in parentheses.
runtime_member='(^|[/[:space:]])lib(stdc\+\+|supc\+\+|c\+\+|c\+\+abi|gcc_eh|unwind)\.a\('
c_library_member='(^|[/[:space:]])libc\.a\('

# Prints what is wrong with one map; status 0 when clean.
check_map() {
  local map=$1 members
  if [ ! -r "$map" ]; then
    echo "$map: cannot be read"
    return 1
  fi
  if ! grep -Eq "$c_library_member" "$map"; then
    echo "$map: lists no member of a C library archive (libc.a): not a linker map of a static program"
    return 1
  fi
  members=$(grep -Eo "lib(stdc\+\+|supc\+\+|c\+\+|c\+\+abi|gcc_eh|unwind)\.a\([^)]*\)" "$map" | sort -u)
  if grep -Eq "$runtime_member" "$map"; then
    echo "$map: the program holds parts of the C++ library or of the exception runtime:"
    # shellcheck disable=SC2086  # one member a line
    printf "  %s\n" $members
    return 1
  fi
  return 0
}

self_test() {
  local work status=0 output
  for tool in g++ musl-gcc; do
    command -v "$tool" >/dev/null || { echo "SKIP: the self-test needs $tool"; return 125; }
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/vorka-cxx-runtime.XXXXXX") || return 1
  # shellcheck disable=SC2064  # the folder's name is known now
  trap "rm -rf '$work'" RETURN
  cat >"$work/throws.cc" <<'EOF'
int main(int argc, char**) {
  try {
    if (argc > 5) throw argc;
  } catch (int value) {
    return value;
  }
  return 0;
}
EOF
  printf 'int main() { return 0; }\n' >"$work/nothing.cc"
  printf 'int main(void) { return 0; }\n' >"$work/nothing.c"
  if ! { timeout 120 g++ -static -O2 -o "$work/throws" "$work/throws.cc" -Wl,-Map="$work/throws.map" &&
         timeout 120 g++ -static -O2 -o "$work/nothing-glibc" "$work/nothing.cc" \
           -Wl,-Map="$work/nothing-glibc.map" &&
         timeout 120 musl-gcc -static -O2 -o "$work/nothing-musl" "$work/nothing.c" \
           -Wl,-Map="$work/nothing-musl.map"; } 2>"$work/errors"; then
    cat "$work/errors"
    echo "FAIL: the self-test's programs do not link"
    return 1
  fi
  # name, map, expected status of the check
  local cases=(
    "a program that throws|throws.map|1"
    "a static glibc program, which carries the unwinder|nothing-glibc.map|1"
    "a static musl C program|nothing-musl.map|0"
    "no map at all|missing.map|1"
    "an empty map|empty.map|1"
  )
  : >"$work/empty.map"
  local entry name map expected actual
  for entry in "${cases[@]}"; do
    IFS='|' read -r name map expected <<<"$entry"
    output=$(check_map "$work/$map")
    actual=$?
    if [ "$actual" -ne "$expected" ]; then
      echo "FAIL: self-test, $name: the check gave $actual, expected $expected"
      [ -n "$output" ] && printf '%s\n' "$output"
      status=1
    fi
  done
  # What the check found in the program that throws, for the record.
  grep -Eo "lib(stdc\+\+|supc\+\+|gcc_eh)\.a\([^)]*\)" "$work/throws.map" | sort -u | sed "s/(.*//" | uniq -c |
    while read -r count archive; do echo "self-test: the thrower holds $count members of $archive"; done
  [ "$status" -eq 0 ] && echo "self-test: the check rejects C++ runtime and unwinder members and accepts a clean map"
  return "$status"
}

if [ $# -eq 0 ]; then
  echo "usage: $0 MAP... | --self-test" >&2
  exit 2
fi
if [ "$1" = --self-test ]; then
  self_test
  exit $?
fi
status=0
for map in "$@"; do
  if check_map "$map"; then
    echo "$map: nothing of the C++ library or the exception runtime"
  else
    status=1
  fi
done
exit $status
