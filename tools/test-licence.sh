#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Every file says whose it is and under which licence (the REUSE
# convention): an SPDX header, or an entry in .reuse/dep5 for files that
# cannot carry one.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v reuse >/dev/null; then
  echo "licence: reuse is not installed (package reuse)"
  exit 1
fi
# Build folders and other untracked files are not part of the sources.
timeout 300 reuse lint
