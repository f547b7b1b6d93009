#!/usr/bin/env bash
# The release is reproducible byte for byte: tools/release.sh runs twice, on
# two copies of the sources in folders of different names, the second time
# with the clock three days ahead (faketime) and another umask, and every
# artifact must come out the same. Then the checksums file must verify.
# Exits 1 on any difference.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
fail() {
  echo "FAIL: $*"
  failed+=("$*")
}

# Both copies get the same sources' time, which a copy without its git
# history could not tell.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

copy_sources() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 cp --parents -t "$1")
}
first=$work/a/vorka
second=$work/another-folder/sources
copy_sources "$first"
copy_sources "$second"

started=$SECONDS
echo "-- first build, in $first"
if ! (umask 022 && "$first/tools/release.sh" "$work/dist-first") >"$work/first.log" 2>&1; then
  cat "$work/first.log"
  fail "the first release build"
fi
echo "-- second build, in $second, three days later, umask 077"
if ! (umask 077 && faketime '+3 days' "$second/tools/release.sh" "$work/dist-second") \
    >"$work/second.log" 2>&1; then
  cat "$work/second.log"
  fail "the second release build"
fi
echo "   both builds took $((SECONDS - started)) s"

if [ "${#failed[@]}" -eq 0 ]; then
  names_first=$(cd "$work/dist-first" && ls)
  names_second=$(cd "$work/dist-second" && ls)
  if [ "$names_first" != "$names_second" ]; then
    fail "different artifacts: $names_first / $names_second"
  fi
  for name in $names_first; do
    if cmp -s "$work/dist-first/$name" "$work/dist-second/$name"; then
      echo "ok: $name: the same bytes ($(stat -c %s "$work/dist-first/$name") bytes)"
    else
      fail "$name differs between the builds"
    fi
  done
  if (cd "$work/dist-first" && sha256sum --check --strict SHA256SUMS >/dev/null); then
    echo "ok: SHA256SUMS verifies every artifact"
  else
    fail "SHA256SUMS does not verify"
  fi
  version=$(sed -n 's/^project(vorka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  for name in "vorka-$version-Linux-x86_64" "vorka_${version}_amd64.deb" \
      "vorka_${version}_arm64.deb" "vorka-$version-Windows-i686.zip" \
      "vorka-$version-Windows-x86_64.zip"; do
    grep -q " $name\$" "$work/dist-first/SHA256SUMS" || fail "SHA256SUMS does not list $name"
  done
fi

if [ "${#failed[@]}" -ne 0 ]; then
  echo "release: ${#failed[@]} failure(s)"
  exit 1
fi
echo "release: reproducible"
