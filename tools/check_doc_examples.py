#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The documentation examples' check lives in tests/check_doc_examples.py;
this name runs it for the callers that still use it here."""
import os
import runpy
import sys

TESTS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests")
sys.path.insert(0, TESTS)
runpy.run_path(os.path.join(TESTS, os.path.basename(__file__)), run_name="__main__")
