#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""One GoogleTest case as ctest runs it, answered from one run of its program.

ctest runs every case as a test of its own, each with a program of its own
(`PROGRAM --gtest_filter=SUITE.CASE`). Under an emulator a program takes far
longer to start than its cases take to run (qemu-user, and Wine most of
all), so the cases of one ctest run share one run of their program: the
first case to come runs the program once with the list's filter, and every
case, that one included, reports its own part of that run's output and its
own result. A case that the shared run did not reach (the program ended
early, say by a crash in another case) runs alone, as do cases outside a
ctest run that can be told apart (without /proc).

    gtest_case.py [EMULATOR...] -- PROGRAM --gtest_filter=SUITE.CASE
        [--gtest_also_run_disabled_tests] [--shared-run-filter=FILTER]
    gtest_case.py [EMULATOR...] -- PROGRAM --gtest_list_tests ...

FILTER is the filter the cases were listed with. Any other call runs the
program as it is given. The shared runs are kept beside the program, in
gtest-shared-runs/, until a later run finds the ctest run that made them
ended.
"""

import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

SHARED_FOLDER = "gtest-shared-runs"
# A shared run whose ctest run cannot be seen (another process namespace)
# is kept this long.
STALE_SECONDS = 24 * 3600
CASE_END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+)")


def run_alone(command, note=None):
    if note:
        print(note, flush=True)
    os.execvp(command[0], command)


def ctest_run_id():
    """The ctest run that started this case: its process, namespace and start."""
    parent = os.getppid()
    try:
        namespace = os.readlink("/proc/self/ns/pid")
        with open(f"/proc/{parent}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        with open(f"/proc/{parent}/comm") as comm:
            name = comm.read().strip()
    except OSError:
        return None
    if name != "ctest":
        return None
    # Field 22 of stat, the start time; the name's parenthesis ends field 2.
    return namespace.strip("pid:[]"), parent, fields[19]


def remove_finished_runs(root, current):
    """Removes the shared runs of ctest runs that have ended."""
    namespace = current[0]
    try:
        entries = os.listdir(root)
    except OSError:
        return
    for entry in entries:
        parts = entry.split("-")
        if len(parts) != 3 or entry == "-".join(map(str, current)):
            continue
        path = os.path.join(root, entry)
        if parts[0] == namespace:
            try:
                with open(f"/proc/{parts[1]}/stat") as stat:
                    alive = stat.read().rsplit(")", 1)[1].split()[19] == parts[2]
            except OSError:
                alive = False
        else:
            try:
                alive = time.time() - os.stat(path).st_mtime < STALE_SECONDS
            except OSError:
                continue
        if not alive:
            shutil.rmtree(path, ignore_errors=True)


def shared_run(command, key_parts, folder):
    """The output and status of the one run of command, made by the first case."""
    key = hashlib.sha256("\0".join(key_parts).encode()).hexdigest()[:20]
    entry = os.path.join(folder, key)
    os.makedirs(entry, exist_ok=True)
    with open(os.path.join(entry, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        status_file = os.path.join(entry, "status")
        output_file = os.path.join(entry, "output")
        started_file = os.path.join(entry, "started")
        if os.path.exists(started_file) and not os.path.exists(status_file):
            # The case that ran it was cut off (ctest's time limit): the
            # run is not made again for every case that waited on it.
            raise OSError("the shared run was cut off before its end")
        if not os.path.exists(status_file):
            open(started_file, "w").close()
            environment = dict(os.environ, GTEST_COLOR="no")
            with open(output_file, "wb") as output:
                status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=output,
                                        stderr=subprocess.STDOUT, env=environment).returncode
            with open(status_file + ".new", "w") as record:
                record.write(str(status))
            os.replace(status_file + ".new", status_file)
        with open(status_file) as record:
            status = int(record.read())
        with open(output_file, "rb") as output:
            return output.read().decode("utf-8", "replace"), status, output_file


def case_part(output, name):
    """The lines of one case in a run's output, and how it ended."""
    lines = output.splitlines()
    start = f"[ RUN      ] {name}"
    for first, line in enumerate(lines):
        if line != start:
            continue
        for last in range(first + 1, len(lines)):
            match = CASE_END.match(lines[last])
            if match and match.group(2) == name:
                return lines[first:last + 1], match.group(1)
            if lines[last].startswith("[ RUN      ] "):
                return None, None
        return None, None
    return None, None


def main(argv):
    if "--" not in argv:
        print("usage: gtest_case.py [EMULATOR...] -- PROGRAM ARGUMENTS...", file=sys.stderr)
        return 2
    split = argv.index("--")
    emulator, program_call = argv[:split], argv[split + 1:]
    if not program_call:
        print("gtest_case.py: no program", file=sys.stderr)
        return 2
    program, arguments = program_call[0], program_call[1:]
    shared_filter = None
    rest = []
    for argument in arguments:
        if argument.startswith("--shared-run-filter="):
            shared_filter = argument.split("=", 1)[1]
        else:
            rest.append(argument)
    alone = emulator + [program] + rest
    cases = [a.split("=", 1)[1] for a in rest if a.startswith("--gtest_filter=")]
    others = [a for a in rest if not a.startswith("--gtest_filter=")]
    if (shared_filter is None or len(cases) != 1 or any(c in cases[0] for c in ":*?-")
            or any(a != "--gtest_also_run_disabled_tests" for a in others)):
        run_alone(alone)
    run_id = ctest_run_id()
    if run_id is None:
        run_alone(alone)
    name = cases[0]
    try:
        real_program = os.path.realpath(program)
        root = os.path.join(os.path.dirname(real_program), SHARED_FOLDER)
        os.makedirs(root, exist_ok=True)
        remove_finished_runs(root, run_id)
        folder = os.path.join(root, "-".join(map(str, run_id)))
        stat = os.stat(real_program)
        shared = emulator + [program, f"--gtest_filter={shared_filter}"] + others
        output, status, output_file = shared_run(
            shared, shared + [real_program, str(stat.st_mtime_ns), str(stat.st_size)], folder)
    except OSError as error:
        run_alone(alone, f"gtest_case.py: no shared run ({error}): the case runs alone")
    part, result = case_part(output, name)
    if part is None:
        run_alone(alone, f"gtest_case.py: the shared run of {os.path.basename(program)} "
                         f"(status {status}) did not finish {name}: the case runs alone")
    print(f"{name}: from the one run of {os.path.basename(program)} that this ctest run's "
          f"cases share (its output: {output_file})")
    print("\n".join(part), flush=True)
    return 1 if result == "FAILED" else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
