#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Signs a release's checksums: DIST/SHA256SUMS.asc, an ASCII-armoured
# detached OpenPGP signature of DIST/SHA256SUMS made by gpg with the key
# KEY (a fingerprint, key ID or user ID of the keyring in GNUPGHOME, or
# ~/.gnupg), which gpg-agent unlocks as it would any signature. The
# signature is checked against the key before the script ends.
#   tools/sign-release.sh DIST KEY
# tools/release.sh --sign KEY calls it after writing SHA256SUMS; there is
# no key of the project's own in the sources (RELEASING.md).
# -h, --help: this text.
case ${1:-} in -h | --help) sed -n '4,/^set -/s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
set -euo pipefail
[ $# -eq 2 ] && [ -n "$2" ] || { echo "usage: tools/sign-release.sh DIST KEY" >&2; exit 2; }
dist=$1 key=$2
fail() { echo "sign-release.sh: $*" >&2; exit 1; }
command -v gpg >/dev/null || fail "gpg is not installed (Debian packages gpg and gpg-agent)"
[ -f "$dist/SHA256SUMS" ] || fail "no $dist/SHA256SUMS"
gpg --batch --list-secret-keys -- "$key" >/dev/null 2>&1 || fail "no secret key '$key' in gpg's keyring"
rm -f "$dist/SHA256SUMS.asc"
gpg --batch --yes --local-user "$key" --armor --detach-sign \
  --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
gpg --batch --verify "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS" 2>/dev/null ||
  fail "the signature made does not verify"
echo "sign-release.sh: $dist/SHA256SUMS.asc, signed by $key"
