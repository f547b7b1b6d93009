#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Installs what Vorka needs on a fresh Debian machine.
#   tools/setup-debian.sh        what building the program needs: cmake,
#                                ninja-build and g++ (debian-packages-build.txt)
#   tools/setup-debian.sh --all  that and everything the tests need
#                                (debian-packages.txt): Clang, GoogleTest, the
#                                MinGW-w64 and Linux cross compilers, Wine,
#                                qemu-user-static, the checkers. Wine's 32-bit
#                                loader is a package of the i386 architecture,
#                                and musl's C library for arm64 one of arm64:
#                                this adds both to dpkg for good.
# Run it as root; otherwise it asks sudo.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")"

usage() {
  cat <<'USAGE'
Usage: tools/setup-debian.sh [--all]
Installs what building Vorka needs (cmake, ninja-build, g++); with --all,
also everything its tests need, adding the i386 architecture for Wine and
arm64 for musl's C library of that processor.
USAGE
}
lists=(debian-packages-build.txt)
case ${1-} in
  '') ;;
  --all) lists+=(debian-packages.txt) ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac
[ $# -le 1 ] || { usage >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup-debian.sh: run it as root (there is no sudo)" >&2; exit 1; }
  exec sudo "$script" "$@"
fi
export DEBIAN_FRONTEND=noninteractive
if [ "${lists[*]}" != debian-packages-build.txt ]; then
  for architecture in i386 arm64; do
    dpkg --print-foreign-architectures | grep -x "$architecture" >/dev/null || dpkg --add-architecture "$architecture"
  done
fi
apt-get update
packages=$(cat "${lists[@]}" | grep -v '^#')
# A Node.js installed from outside Debian (its own npm included) conflicts
# with Debian's npm package: where node and npm are there, they are kept.
if command -v node >/dev/null && command -v npm >/dev/null; then
  packages=$(grep -vx -e nodejs -e npm <<<"$packages")
fi
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $packages
