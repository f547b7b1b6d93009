#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# Counts what tools/setup-debian.sh installs on a minimal Debian system, as
# apt-get would there: the packages with their dependencies, the download
# and the space taken once installed, in apt's own units.
#   tools/count-setup.sh
# prints two lines:
#   build: N packages, N MB to download, N MB installed
#   all: N packages, N MB to download, N MB installed
# "build" for `tools/setup-debian.sh` (debian-packages-build.txt), "all" for
# `tools/setup-debian.sh --all` (both lists, with i386 and arm64 added to dpkg's
# architectures). Nothing is installed or downloaded: apt-get simulates,
# from this machine's package lists (run apt-get update first), against a
# dpkg database of its own that holds a minimal system: the packages that
# are Essential or of priority required, apt, and usr-is-merged, as a
# minimal Debian system (mmdebstrap's or debootstrap's minbase, the Debian
# container images) has them.
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
cd "$(dirname "$0")"
for tool in apt-get apt-cache dpkg awk; do
  command -v "$tool" >/dev/null || { echo "count-setup.sh: no $tool here" >&2; exit 125; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
native=$(dpkg --print-architecture)
lists=(debian-packages-build.txt debian-packages.txt)
packages_of() { cat "$@" | grep -v '^#' | grep -v '^$'; }

# apt-get, simulating against the database given, for the architectures
# given after it (comma-separated); the package lists, read for those
# architectures, are kept in the scratch folder for the next call.
simulate() {
  local status=$1 architectures=$2
  shift 2
  local -a options=(-s -q -o "Dir::State::status=$status" -o APT::Architectures=
                    -o "Dir::Cache::srcpkgcache=$work/lists-${architectures//,/-}.bin" -o Dir::Cache::pkgcache=)
  local architecture
  for architecture in ${architectures//,/ }; do
    options+=(-o "APT::Architectures::=$architecture")
  done
  # In the script's process group, where Ctrl+C reaches it (it runs in
  # pipelines, whose subshells have no traps to pass a signal on).
  timeout --foreground 300 apt-get "${options[@]}" install --no-install-recommends "$@"
}

# apt-cache, on this machine's own configuration, with its caches in the
# scratch folder: a system configured to keep none (as container images
# are) would read all the package lists again for every call.
apt_cache() {
  apt-cache -o "Dir::Cache::srcpkgcache=$work/lists.bin" -o "Dir::Cache::pkgcache=$work/packages.bin" "$@"
}

# The packages that apt-get would install: "name:architecture=version",
# one a line, from its "Inst" lines.
installed_by() {
  awk '$1 == "Inst" {
    name = $2; sub(/:.*/, "", name)
    match($0, /\([^ ]+ /); version = substr($0, RSTART + 1, RLENGTH - 2)
    n = split($0, parts, "[")
    arch = parts[n]; sub(/\].*/, "", arch)
    print name ":" arch "=" version
  }'
}

# The minimal system, installed from nothing by apt's own resolution.
: >"$work/empty"
if ! apt_cache dumpavail >"$work/available" 2>"$work/error" || [ ! -s "$work/available" ]; then
  echo "count-setup.sh: no package lists here (apt-get update first): $(cat "$work/error")" >&2
  exit 1
fi
awk -v RS= '/(^|\n)Priority: required(\n|$)/ || /(^|\n)Essential: yes(\n|$)/ {
  match($0, /(^|\n)Package: [^\n]*/)
  line = substr($0, RSTART, RLENGTH); sub(/^\n/, "", line); sub(/^Package: /, "", line)
  print line
}' "$work/available" | sort -u >"$work/minimal-names"
mapfile -t minimal_names <"$work/minimal-names"
simulate "$work/empty" "$native" "${minimal_names[@]}" apt usr-is-merged |
  installed_by >"$work/minimal"
[ -s "$work/minimal" ] || { echo "count-setup.sh: apt-get found no minimal system" >&2; exit 1; }

# The records of the packages named in a file, marked installed: what a
# dpkg database holds of them.
installed_records() {
  local -a packages
  mapfile -t packages <"$1"
  apt_cache show "${packages[@]}" 2>/dev/null |
    awk -v RS= -v ORS='\n\n' '{ print $0 "\nStatus: install ok installed" }'
}
# The minimal system's dpkg database.
installed_records "$work/minimal" >"$work/status"

# Count and measure: label, architectures, lists. apt's resolver takes
# five times as long with foreign architectures among the candidates of
# every dependency: the packages of this machine's architecture are
# resolved with it alone, then those of another (name:architecture) with
# all, on a system that has the first; the set is the same.
count() {
  local label=$1 architectures=$2
  shift 2
  local -a names installs own=() foreign=()
  local name
  mapfile -t names < <(packages_of "$@")
  for name in "${names[@]}"; do
    if [[ $name == *:* ]]; then foreign+=("$name"); else own+=("$name"); fi
  done
  simulate "$work/status" "$native" "${own[@]}" | installed_by >"$work/$label"
  if [ "${#foreign[@]}" -gt 0 ]; then
    { cat "$work/status"; installed_records "$work/$label"; } >"$work/$label-status"
    simulate "$work/$label-status" "$architectures" "${foreign[@]}" | installed_by >>"$work/$label"
  fi
  mapfile -t installs <"$work/$label"
  # Size is the download in bytes, Installed-Size the space in KiB; apt
  # shows both in units of 1000 bytes, grouped by thousands.
  apt_cache show "${installs[@]}" 2>/dev/null | awk -v label="$label" -v count="${#installs[@]}" '
    /^Size: / { download += $2 }
    /^Installed-Size: / { space += $2 * 1024 }
    function megabytes(bytes,   text, grouped) {
      text = sprintf("%.0f", bytes / 1e6)
      grouped = ""
      while (length(text) > 3) {
        grouped = "," substr(text, length(text) - 2) grouped
        text = substr(text, 1, length(text) - 3)
      }
      return text grouped
    }
    END {
      printf "%s: %d packages, %s MB to download, %s MB installed\n",
        label, count, megabytes(download), megabytes(space)
    }'
}

count build "$native" "${lists[0]}"
count all "$native,i386,arm64" "${lists[@]}"
