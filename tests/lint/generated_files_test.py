#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Each generated file of the sources is what its script writes today: the
power-of-ten table, the code page 437 glyphs and the Windows icon are made
again in a folder of this check's own and compared byte for byte with the
committed files.

Usage: generated_files_test.py
Exit status: 0 all agree, 1 one differs (its differences are shown).
"""
import difflib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# (script, committed file, how the script is given its output): "argument"
# scripts take the file to write, "stdout" ones print it.
GENERATED = [
    ("src/convert/make_power_of_ten_table.py", "src/convert/power_of_ten_table.cc", "argument"),
    ("src/platform/standin/make_cp437_table.py", "src/platform/standin/cp437.cc", "stdout"),
    ("res/make_icon.py", "res/vorka.ico", "argument"),
]


def regenerate(script, output, passing):
    command = [sys.executable, os.path.join(ROOT, script)]
    if passing == "argument":
        subprocess.run(command + [output], check=True, timeout=120)
    else:
        with open(output, "wb") as out:
            subprocess.run(command, check=True, stdout=out, timeout=120)


def differences(expected, got, name):
    """A unified diff for text, the first differing byte for anything else."""
    try:
        lines = difflib.unified_diff(expected.decode().splitlines(), got.decode().splitlines(),
                                     "committed " + name, "regenerated", lineterm="", n=1)
        return "\n".join(list(lines)[:40])
    except UnicodeDecodeError:
        at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b),
                  min(len(expected), len(got)))
        return "%s: %d bytes committed, %d regenerated, first difference at byte %d" % (
            name, len(expected), len(got), at)


def main():
    failed = 0
    with tempfile.TemporaryDirectory(prefix="vorka-generated-") as work:
        for script, committed, passing in GENERATED:
            output = os.path.join(work, os.path.basename(committed))
            regenerate(script, output, passing)
            with open(os.path.join(ROOT, committed), "rb") as f:
                expected = f.read()
            with open(output, "rb") as f:
                got = f.read()
            if got == expected:
                print("ok   %s is what %s writes" % (committed, script))
            else:
                failed += 1
                print("FAIL %s is not what %s writes; run the script to write it again" %
                      (committed, script))
                print(differences(expected, got, committed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
