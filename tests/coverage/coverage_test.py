#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The line and branch coverage of src/ by the tests, as a report.

Usage: coverage_test.py KEEP

Builds the tree of the coverage preset (build-coverage: GCC at -O0 with
--coverage, the program and its unit and platform tests), runs there the
unit and platform cases and the terminal check from counts of zero, and has
gcovr report the coverage of src/: coverage.txt, html/coverage.html with a
page for each file, and gcovr's counts (coverage.json), in the evidence
folder and, after every run, in KEEP.

Each line of src/ that no test reaches, and each file of src/ that the build
does not compile, is named in the report with its reason from
tests/coverage/unreached.txt. One without a reason there fails the check, and
so does a reason there that matches nothing any more. There is no threshold.
"""

import fnmatch
import glob
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TREE = os.path.join(SOURCE, "build-coverage")
REASONS = "tests/coverage/unreached.txt"
# The C++ files of the program; src/ also holds the scripts that generate tables.
CODE_SUFFIXES = (".cc", ".h")
# What the report is made of, in the evidence folder and in KEEP.
REPORT = ("coverage.txt", "coverage.json", "html")


def run(command):
    print("$ " + " ".join(command), flush=True)
    return subprocess.run(command, cwd=SOURCE, check=False).returncode


def read_reasons():
    """[(reason, entry, line number in the file)] of the reasons' file."""
    entries = []
    reason = None
    with open(os.path.join(SOURCE, REASONS), encoding="utf-8") as reasons:
        for number, line in enumerate(reasons, 1):
            text = line.rstrip("\n")
            if not text.strip() or text.startswith("#"):
                continue
            if text[0].isspace():
                if reason is None:
                    raise SystemExit("%s:%d: an entry before any reason" % (REASONS, number))
                entries.append((reason, text.strip(), number))
            else:
                reason = text.strip()
    return entries


def ninja(*arguments):
    return subprocess.run(["ninja", "-C", TREE] + list(arguments), check=True, text=True,
                          capture_output=True).stdout


def compiled_files():
    """The files of src/ that some object of the tree is compiled from or
    reads, from Ninja's record of each object's dependencies: of the objects
    that the tree builds now, not of any it built once."""
    objects = [line.split(": ")[0] for line in ninja("-t", "targets", "all").splitlines()
               if line.split(": ")[0].endswith(".o")]
    deps = ninja("-t", "deps", *objects)
    files = set()
    for line in deps.splitlines():
        if line.startswith(" "):
            path = os.path.relpath(os.path.join(TREE, line.strip()), SOURCE)
            if path.startswith("src" + os.sep):
                files.add(path)
    return files


def all_code():
    return sorted(os.path.relpath(path, SOURCE)
                  for path in glob.glob(os.path.join(SOURCE, "src", "**", "*"), recursive=True)
                  if path.endswith(CODE_SUFFIXES))


def unreached_lines(report):
    """{file: [(line number, text)]} of the lines of code that ran never."""
    unreached = {}
    for entry in report["files"]:
        lines = [line for line in entry["lines"] if not line["gcovr/noncode"]]
        if any(line["gcovr/excluded"] for line in lines):
            raise SystemExit("gcovr excluded lines of %s: the reasons' file is the one place"
                             % entry["file"])
        missed = [line["line_number"] for line in lines if line["count"] == 0]
        if missed:
            with open(os.path.join(SOURCE, entry["file"]), encoding="utf-8") as source:
                texts = source.read().split("\n")
            unreached[entry["file"]] = [(number, texts[number - 1].strip()) for number in missed]
    return unreached


def explain(entries, unreached, not_compiled, compiled):
    """What no test reaches, and what no file compiled, under their reasons:
    {reason: [line or file]} each; and the failures."""
    lines, files, failures = {}, {}, []
    used = set()
    for path, missed in sorted(unreached.items()):
        for number, text in missed:
            matches = [(reason, at) for reason, entry, at in entries
                       if entry == "%s: %s" % (path, text)]
            if not matches:
                failures.append("%s:%d is reached by no test and has no reason in %s: %s"
                                % (path, number, REASONS, text))
                continue
            used.update(at for _, at in matches)
            lines.setdefault(matches[0][0], []).append("%s:%d: %s" % (path, number, text))
    for path in not_compiled:
        matches = [(reason, at) for reason, entry, at in entries
                   if ": " not in entry and fnmatch.fnmatchcase(path, entry)]
        if not matches:
            failures.append("%s is not compiled here and has no reason in %s" % (path, REASONS))
            continue
        used.update(at for _, at in matches)
        files.setdefault(matches[0][0], []).append(path)
    for _, entry, at in entries:
        if ": " not in entry:
            taken = sorted(path for path in compiled if fnmatch.fnmatchcase(path, entry))
            if taken:
                failures.append("%s:%d: %s names files that are compiled here: %s"
                                % (REASONS, at, entry, ", ".join(taken)))
                continue
        if at not in used and ": " in entry:
            failures.append("%s:%d: %s matches no line that no test reaches: a test reaches "
                            "it now, or its text changed" % (REASONS, at, entry))
        elif at not in used:
            failures.append("%s:%d: %s names no file that this build leaves out"
                            % (REASONS, at, entry))
    return lines, files, failures


def under_reasons(named):
    """The report's lines for {reason: [what]}."""
    if not named:
        return ["  none"]
    return [line for reason, what in named.items()
            for line in ["  " + reason] + ["    " + item for item in what]]


def summary(report):
    lines = [line for entry in report["files"] for line in entry["lines"]
             if not line["gcovr/noncode"]]
    branches = [branch for line in lines for branch in line["branches"]]

    def share(part, whole):
        return "%d of %d (%.1f %%)" % (part, whole, 100.0 * part / whole if whole else 100.0)
    return ["lines:    " + share(sum(1 for line in lines if line["count"] > 0), len(lines)),
            "branches: " + share(sum(1 for branch in branches if branch["count"] > 0),
                                 len(branches))]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    keep = os.path.abspath(sys.argv[1])
    if platform.system() != "Linux" or platform.machine() != "x86_64":
        print("SKIP: the reasons of %s are those of Linux on x86-64" % REASONS)
        return 125
    evidence = os.environ.get("VORKA_EVIDENCE")
    scratch = None if evidence else tempfile.mkdtemp(prefix="vorka-coverage-")
    try:
        return report_coverage(evidence or scratch, keep)
    finally:
        if scratch:
            shutil.rmtree(scratch)


def report_coverage(evidence, keep):
    # Every object built anew, and counts from zero: the tree keeps the
    # counts of its earlier runs, and the notes of objects it no longer
    # builds, which gcovr would read.
    for name in ("*.gcda", "*.gcno"):
        for counts in glob.glob(os.path.join(TREE, "**", name), recursive=True):
            os.remove(counts)
    if (run(["cmake", "--preset", "coverage"]) or
            run(["cmake", "--build", "--preset", "coverage", "--clean-first"])):
        print("FAIL: the coverage tree does not build")
        return 1
    if run(["ctest", "--test-dir", TREE, "--output-on-failure", "-L", "^(unit|platform|terminal)$"]):
        print("FAIL: a test failed in the coverage tree (its terminal check's evidence is in %s)"
              % os.path.join(TREE, "evidence"))
        return 1

    data = os.path.join(evidence, "coverage.json")
    html = os.path.join(evidence, "html")
    os.makedirs(html)
    gcovr = ["gcovr", "--root", SOURCE, "--filter", re.escape(os.path.join(SOURCE, "src", "")),
             "--no-markers"]
    if (run(gcovr + ["--json", data, TREE]) or
            run(gcovr + ["--add-tracefile", data, "--txt", data + ".lines"]) or
            run(gcovr + ["--add-tracefile", data, "--branches", "--txt", data + ".branches"]) or
            run(gcovr + ["--add-tracefile", data, "--html-details", os.path.join(html, "coverage.html"),
                         "--html-title", "Vorka: the coverage of src/ by the tests on Linux"])):
        print("FAIL: gcovr failed")
        return 1
    with open(data, encoding="utf-8") as counts:
        report = json.load(counts)

    compiled = compiled_files()
    not_compiled = [path for path in all_code() if path not in compiled]
    lines, files, failures = explain(read_reasons(), unreached_lines(report), not_compiled,
                                     compiled)
    text = ["The coverage of src/ by the unit and platform tests and the terminal check,",
            "on %s %s, built by GCC at -O0 (the coverage preset)." % (platform.system(),
                                                                     platform.machine()),
            ""] + summary(report) + [
            "",
            "Lines that no test reaches, under their reasons (%s):" % REASONS,
            ] + under_reasons(lines) + [
            "",
            "Files of src/ that this build does not compile, under their reasons:",
            ] + under_reasons(files) + [""]
    for part in (".lines", ".branches"):
        with open(data + part, encoding="utf-8") as table:
            text.append(table.read())
        os.remove(data + part)
    with open(os.path.join(evidence, "coverage.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(text))
    keep_report(evidence, keep)
    print("\n".join(text))
    print("The report: %s/coverage.txt, and html/coverage.html beside it" % keep)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


def keep_report(evidence, keep):
    """The report into KEEP, in place of the last run's."""
    os.makedirs(keep, exist_ok=True)
    for name in REPORT:
        kept = os.path.join(keep, name)
        if os.path.isdir(kept):
            shutil.rmtree(kept)
        elif os.path.exists(kept):
            os.remove(kept)
        if os.path.isdir(os.path.join(evidence, name)):
            shutil.copytree(os.path.join(evidence, name), kept)
        else:
            shutil.copy(os.path.join(evidence, name), kept)


if __name__ == "__main__":
    sys.exit(main())
