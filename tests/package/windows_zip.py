#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Checks a Windows zip of Vorka: it holds VORKA.exe, README.txt and
LICENSE.txt at its top and nothing else; the two texts are plain ASCII with
Windows line ends (CR LF) on every line; LICENSE.txt is the repository's
LICENSE, line for line. README.txt's title is the program's own first
banner line (tests/expected/banner.txt, with its version), underlined, and it
tells PowerShell users to run the program as .\VORKA.exe, since
PowerShell runs no program from the current folder by its name alone.

Usage: windows_zip.py ZIP [LICENSE]
"""
import os
import sys
import zipfile

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from expected_texts import banner

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPECTED = ["LICENSE.txt", "README.txt", "VORKA.exe"]


def text_faults(name, data):
    """What keeps data from being plain ASCII text with CR LF line ends."""
    faults = []
    if not data.endswith(b"\r\n"):
        faults.append("%s does not end with CR LF" % name)
    lines = data.split(b"\r\n")
    for number, line in enumerate(lines, 1):
        if b"\n" in line or b"\r" in line:
            faults.append("%s:%d: a line end other than CR LF" % (name, number))
        if any(byte > 126 or (byte < 32 and byte != 9) for byte in line.replace(b"\n", b"").replace(b"\r", b"")):
            faults.append("%s:%d: a byte that is not plain ASCII text" % (name, number))
    return faults


def readme_faults(readme):
    """What README.txt says wrong about the program or how to start it."""
    faults = []
    lines = readme.decode("ascii", "replace").split("\r\n")
    title = banner()[0]
    if lines[0] != title:
        faults.append("README.txt's title is %r, the program says %r" % (lines[0], title))
    elif len(lines) < 2 or lines[1] != "=" * len(title):
        faults.append("README.txt's title is not underlined with '=' to its length")
    if ".\\VORKA.exe" not in readme.decode("ascii", "replace"):
        faults.append("README.txt does not tell PowerShell users to type .\\VORKA.exe")
    return faults


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    license_path = sys.argv[2] if len(sys.argv) == 3 else os.path.join(ROOT, "LICENSE")
    with zipfile.ZipFile(sys.argv[1]) as archive:
        names = sorted(archive.namelist())
        if names != EXPECTED:
            print("FAIL: the zip holds %s, not %s" % (names, EXPECTED))
            return 1
        texts = {name: archive.read(name) for name in ("README.txt", "LICENSE.txt")}
    faults = []
    for name, data in texts.items():
        faults += text_faults(name, data)
    with open(license_path, "rb") as license_file:
        license_text = license_file.read()
    if texts["LICENSE.txt"] != license_text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"):
        faults.append("LICENSE.txt is not %s with CR LF line ends" % license_path)
    if b"VORKA.exe" not in texts["README.txt"]:
        faults.append("README.txt does not name VORKA.exe")
    faults += readme_faults(texts["README.txt"])
    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        return 1
    print("ok: %s holds %s; the texts are ASCII with CR LF line ends" % (
        os.path.basename(sys.argv[1]), ", ".join(EXPECTED)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
