#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
#
# The lintian overrides files read as lintian reads them: lintian takes the
# comment lines right above an override, up to a blank line, as its reason.
# Parsed by lintian's own code, every override must have a reason of its
# own, none may carry the files' licence header as part of it, and no line
# may fail to parse:
#   tests/lint/lintian_overrides_test.sh
# Exit status: 0 passed, 1 failed, 125 skipped (lintian or its parser
# missing).
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

lintian_lib=/usr/share/lintian/lib
if ! command -v perl >/dev/null ||
   ! perl -I"$lintian_lib" -e 'use Lintian::Processable::Overrides; use Moo;' 2>/dev/null; then
  echo "SKIP: no lintian here (its parser of overrides, $lintian_lib/Lintian/Processable/Overrides.pm)"
  exit 125
fi

# Prints "LINE<TAB>TAG<TAB>REASON" for each override of a file, and
# "ERROR<TAB>LINE<TAB>MESSAGE" for each line that lintian cannot parse.
parse() {
  perl -I"$lintian_lib" - "$@" <<'PERL'
package OverridesFile;
use v5.20;
use Moo;
has name => (is => 'ro');
has type => (is => 'ro');
has override_file => (is => 'ro');
with 'Lintian::Processable::Overrides';

package LinePointer;
sub new { return bless {}, shift }
sub pointer { return $_[1] }

package main;
my ($path, $name, $type) = @ARGV;
open(my $handle, '<', $path) or die "$path: $!\n";
my $contents = do { local $/; <$handle> };
my $file = OverridesFile->new(name => $name, type => $type, override_file => LinePointer->new);
for my $override (@{$file->parse_overrides($contents)}) {
    printf "%d\t%s\t%s\n", $override->position, $override->tag_name, $override->justification;
}
printf "ERROR\t%s\t%s\n", $_->{pointer}, $_->{message} for @{$file->override_errors};
PERL
}

failures=0
# The files: path, package, type.
for entry in "debian/vorka.lintian-overrides|vorka|binary" \
    "debian/source/lintian-overrides|vorka|source"; do
  IFS='|' read -r path package type <<<"$entry"
  if [ ! -f "$path" ]; then
    echo "FAIL: $path: no such file"
    failures=$((failures + 1))
    continue
  fi
  if ! parsed=$(parse "$path" "$package" "$type" 2>&1); then
    echo "FAIL: $path: lintian's parser failed: $parsed"
    failures=$((failures + 1))
    continue
  fi
  count=0
  failures_before=$failures
  while IFS=$'\t' read -r line tag reason; do
    if [ "$line" = ERROR ]; then
      echo "FAIL: $path:$tag: lintian cannot read the line: $reason"
    elif [ -z "$reason" ]; then
      echo "FAIL: $path:$line: the override of $tag has no reason above it"
    elif [[ $reason == *SPDX* ]]; then
      echo "FAIL: $path:$line: the reason for $tag takes in the licence header: $reason"
    else
      count=$((count + 1))
      continue
    fi
    failures=$((failures + 1))
  done <<<"$parsed"
  if [ "$count" -eq 0 ] && [ "$failures" -eq "$failures_before" ]; then
    echo "FAIL: $path: lintian reads no override in it"
    failures=$((failures + 1))
  elif [ "$failures" -eq "$failures_before" ]; then
    echo "ok: $path: each override has its own reason"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "lintian-overrides: $failures failed"
  exit 1
fi
echo "lintian-overrides: all passed"
