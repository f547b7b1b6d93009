# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The program's texts as the checks expect them, from tests/expected/,
the files that the unit tests are built with too (tests/unit/expected_texts.h.in):

- banner.txt: the two banner lines;
- usage.txt: the usage text that follows the banner;
- report.txt: the five report lines, with {binary}, {octal}, {decimal},
  {hexadecimal} and {length} where the renderings go; the two decimal ones
  bring the column of their sign, a space for a value that is not negative.
"""

import os
import re

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")


def lines(name):
    """The lines of tests/expected/NAME.txt, each ended by a line feed."""
    with open(os.path.join(FOLDER, name + ".txt"), encoding="utf-8", newline="") as f:
        text = f.read()
    if not text.endswith("\n"):
        raise ValueError("tests/expected/%s.txt does not end with a line feed" % name)
    return text[:-1].split("\n")


def banner():
    return lines("banner")


def version():
    """The version that the banner's first line names."""
    match = re.search(r" - Version ([0-9.]+)$", banner()[0])
    if not match:
        raise ValueError("no version in the banner line %r" % banner()[0])
    return match.group(1)


def usage():
    return lines("usage")


def report_line(field, rendering):
    """The report line of one field (binary, ..., length) with its rendering."""
    placeholder = "{%s}" % field
    for line in lines("report"):
        if placeholder in line:
            return line.replace(placeholder, rendering)
    raise KeyError(field)


def report_lines(binary, octal, decimal, hexadecimal, length):
    return [line.format(binary=binary, octal=octal, decimal=decimal, hexadecimal=hexadecimal,
                        length=length) for line in lines("report")]


def report(binary, octal, decimal, hexadecimal, length):
    """A run's lines: the banner and the report."""
    return banner() + report_lines(binary, octal, decimal, hexadecimal, length)


def help_screen():
    """The lines of a run that shows the usage text."""
    return banner() + usage()
