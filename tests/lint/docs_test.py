#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Checks what README.md and the man page tell a user beyond the examples
that tests/e2e/doc_examples_test.py runs:

- every command line meant for a shell quotes "/?" and "-?": unquoted, "?"
  is a file-name pattern, which zsh and fish refuse when no file matches
  (the program's own usage text, and the Windows command prompt's lines,
  are not for a Unix shell);
- the man page, as man (groff) and mandoc show it 80 columns wide, is
  headed "General Commands Manual" without "BSD", names the program's
  version in its footer, and shows the decimal line of -1 whole.

Usage: docs_test.py
Exit status: 0 passed, 1 failed, 125 skipped (man or mandoc missing).
"""
import os
import re
import shutil
import subprocess
import sys

# The harness and the expected texts that every check shares, in tests/.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from expected_texts import report_line, version

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README = os.path.join(ROOT, "README.md")
MANUAL = os.path.join(ROOT, "man", "vorka.1")

# "/?" or "-?" (or more question marks) standing as a word of its own, or
# within a synopsis's brackets.
QUESTION_SWITCH = re.compile(r"(?:^|[\s\[])[/-]\?+(?=\s|$|[\];|&)])")
QUOTED = re.compile(r"'[^']*'|\"[^\"]*\"")


def unquoted_question_switch(command):
    """Whether a shell command line has /? or -? outside quotes."""
    return bool(QUESTION_SWITCH.search(QUOTED.sub("''", command)))


def readme_shell_lines(text):
    """(line number, text) of the README's command lines for a Unix shell:
    the lines of its fenced blocks (those for the Windows command prompt
    aside) and its inline code that runs vorka."""
    lines = []
    language = None
    for number, line in enumerate(text.split("\n"), 1):
        fence = re.match(r"^\s*```(\w*)", line)
        if fence:
            language = None if language is not None else fence.group(1)
            continue
        if language is not None:
            if language not in ("bat", "cmd", "powershell"):
                lines.append((number, line))
        else:
            for span in re.findall(r"`([^`]+)`", line):
                if re.match(r"^(\$ )?vorka\b", span):
                    lines.append((number, span))
    return lines


def manual_shell_lines(text):
    """(line number, text) of the man page's synopsis and of every line that
    runs vorka (displays and quoted commands), with roff's escapes for
    quotes and zero-width breaks read."""
    lines = []
    section = None
    for number, line in enumerate(text.split("\n"), 1):
        plain = line.replace("\\(aq", "'").replace("\\&", "").replace("\\e", "\\")
        if plain.startswith(".Sh "):
            section = plain[4:].strip()
            continue
        if section == "SYNOPSIS":
            lines.append((number, re.sub(r"^\.(Op|Cm|Nm|Ar)\b", "", plain).replace(" Cm ", " ")))
        elif re.search(r"(^|[\s$])vorka\s", plain) and not plain.startswith(".\\\""):
            lines.append((number, re.sub(r"^\.(Ql|Dl|Ic)\s+", "", plain)))
    return lines


def render(command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8", MAN_KEEP_FORMATTING=""))
    # Overstrikes (bold, underline) aside, as col -b would.
    return re.sub(r".\x08", "", done.stdout)


def manual_faults(version):
    faults = []
    renderings = {
        "man (groff)": render(["man", "--nj", "--nh", "-l", MANUAL]),
        "mandoc": render(["mandoc", "-T", "utf8", "-O", "width=80", MANUAL]),
    }
    for name, page in renderings.items():
        lines = [line.rstrip() for line in page.split("\n") if line.strip()]
        if not lines:
            faults.append("%s shows nothing" % name)
            continue
        header, footer = lines[0], lines[-1]
        if "BSD" in header or "General Commands Manual" not in header:
            faults.append("%s heads the page %r" % (name, header))
        if "BSD" in footer or ("Vorka %s" % version) not in footer:
            faults.append("%s ends the page with %r, not the program's version %s" % (
                name, footer, version))
        decimal_line = report_line("decimal", "-1")
        if not any(line.strip() == decimal_line for line in lines):
            faults.append("%s does not show the line %r whole" % (name, decimal_line))
    return faults


def main():
    for tool in ("man", "mandoc", "groff"):
        if shutil.which(tool) is None:
            print("SKIP: no %s here" % tool)
            return 125
    readme = open(README, encoding="utf-8").read()
    manual = open(MANUAL, encoding="utf-8").read()
    faults = []

    for name, lines in (("README.md", readme_shell_lines(readme)),
                        ("man/vorka.1", manual_shell_lines(manual))):
        for number, line in lines:
            if unquoted_question_switch(line):
                faults.append("%s:%d: /? or -? unquoted in a command for a shell: %s" % (
                    name, number, line.strip()))
    faults += manual_faults(version())

    for fault in faults:
        print("FAIL: " + fault)
    if faults:
        return 1
    print("ok: /? quoted for the shell, the man page's header, footer and decimal line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
