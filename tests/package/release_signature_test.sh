#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# A release signed and checked as its maintainer and a user do: a copy of
# the release's files is signed by tools/sign-release.sh with a throwaway
# OpenPGP key, made in a gpg home of the check's own; a user's gpg home of
# its own then imports the exported public key alone and checks the
# signature and the checksums with README's commands. A changed SHA256SUMS,
# and a signature by a key the user does not hold, must fail. The release
# itself, built without a key, holds no signature.
#   release_signature_test.sh DIST
# Exit status: 0 passed, 1 failed, 125 skipped (gpg missing).
set -uo pipefail
source "$(dirname "$0")/../lib.sh"
dist=$1
command -v gpg >/dev/null && command -v gpgconf >/dev/null || skip "gpg is not installed"
# gpg homes of short paths (its agent's sockets lie in them), each one's
# agent ended with the check.
homes=$(mktemp -d "${TMPDIR:-/tmp}/vorka-gpg-XXXXXX")
end_agents() {
  for home in "$homes"/*; do [ -d "$home" ] && GNUPGHOME=$home gpgconf --kill all 2>/dev/null; done
  rm -rf "$homes"
}
# (In place of tests/lib.sh's own trap, whose folder it removes too.)
trap 'end_agents; [ -n "${VORKA_EVIDENCE:-}" ] || rm -rf "$work"' EXIT
new_key() {  # home, user ID: a signing key without passphrase; prints its fingerprint
  mkdir -m 700 "$1"
  GNUPGHOME=$1 timeout 120 gpg --batch --quiet --passphrase '' --quick-generate-key "$2" ed25519 sign 1d \
    >/dev/null 2>&1 || return 1
  GNUPGHOME=$1 gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}'
}

[ -e "$dist/SHA256SUMS.asc" ] && fail "the release, built without a key, holds a signature"
download=$work/download
mkdir -p "$download" && cp -- "$dist"/* "$download/"
maintainer=$homes/maintainer
fingerprint=$(new_key "$maintainer" "Vorka release check <release-check@example.invalid>") &&
  [ -n "$fingerprint" ] || { fail "no throwaway key made"; check_end; }
if GNUPGHOME=$maintainer timeout 120 tools/sign-release.sh "$download" "$fingerprint" >"$work/sign.log" 2>&1 &&
   [ -s "$download/SHA256SUMS.asc" ]; then
  ok "tools/sign-release.sh signed SHA256SUMS with the throwaway key"
else
  cat "$work/sign.log"
  fail "tools/sign-release.sh"
fi
GNUPGHOME=$maintainer gpg --batch --armor --export "$fingerprint" >"$work/release-key.asc"

# The user: the public key alone, then README's two commands.
user=$homes/user
mkdir -m 700 "$user"
GNUPGHOME=$user gpg --batch --quiet --import "$work/release-key.asc" 2>/dev/null || fail "gpg --import"
if (cd "$download" && GNUPGHOME=$user gpg --batch --status-fd 1 --verify SHA256SUMS.asc SHA256SUMS \
      2>/dev/null) >"$work/verify.status" && grep -q "^\[GNUPG:\] VALIDSIG $fingerprint " "$work/verify.status"; then
  ok "gpg --verify SHA256SUMS.asc SHA256SUMS: a good signature by $fingerprint"
else
  cat "$work/verify.status"
  fail "the user's gpg does not verify the signature"
fi
if (cd "$download" && sha256sum -c --ignore-missing SHA256SUMS >"$work/sums.log"); then
  ok "sha256sum -c --ignore-missing SHA256SUMS: $(grep -c ': OK$' "$work/sums.log") files"
else
  cat "$work/sums.log"
  fail "the checksums do not hold"
fi

# What must fail: a changed SHA256SUMS; a signature by another key.
cp "$download/SHA256SUMS" "$work/SHA256SUMS.changed"
sed -i '1s/^./0/; 1s/^00/11/' "$work/SHA256SUMS.changed"
cmp -s "$work/SHA256SUMS.changed" "$download/SHA256SUMS" && fail "SHA256SUMS was not changed"
if GNUPGHOME=$user gpg --batch --verify "$download/SHA256SUMS.asc" "$work/SHA256SUMS.changed" 2>/dev/null; then
  fail "the signature verifies a changed SHA256SUMS"
else
  ok "a changed SHA256SUMS fails the check"
fi
other=$homes/other
other_fingerprint=$(new_key "$other" "Not the release <other@example.invalid>") || fail "no second key made"
mkdir -p "$work/forged" && cp "$download/SHA256SUMS" "$work/forged/"
if GNUPGHOME=$other timeout 120 tools/sign-release.sh "$work/forged" "$other_fingerprint" >/dev/null 2>&1 &&
   ! GNUPGHOME=$user gpg --batch --verify "$work/forged/SHA256SUMS.asc" "$work/forged/SHA256SUMS" 2>/dev/null; then
  ok "a signature by a key the user does not hold fails the check"
else
  fail "a signature by another key verifies, or was not made"
fi
# No key, no signature: the script asks for one.
if tools/sign-release.sh "$work/forged" "" >/dev/null 2>&1; then
  fail "tools/sign-release.sh signed without a key"
fi
check_end
