#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""The hardening of the Linux programs that the project links itself: the
release's standalone programs (static on musl) and the program of README's
build line (the default preset, static on glibc), read from their files and
from the linker's map of each (vorka.map beside the program in its build
folder), which tells Vorka's own code from the C library's:

- position-independent: an ELF file of type DYN flagged PIE, with no
  program interpreter (static-pie) and no relocation of its code (TEXTREL);
- no memory both writable and executable: a GNU_STACK header without E,
  and no loaded segment that is W and E;
- stack canaries in Vorka's own functions: calls to __stack_chk_fail from
  the program's own objects (the map's LTO and CMake objects, not the C
  library's archive members nor the start files);
- on arm64, return addresses signed in Vorka's own functions (paciasp);
- read-only relocations where the C library applies them (glibc's start-up
  of a static-pie program does, musl's does not): a GNU_RELRO header.

And of the Windows programs, whose header flags tests/package/windows_exe.py
checks: the objects VORKA.exe is linked from (in its build folder) call
__stack_chk_fail, the canaries that the program's entry seeds (the check
stack_guard.seeded of the Windows trees proves the seeding under Wine).
(The Debian packages' programs: tests/package/package_test.sh.)

    hardening_test.py [--program PROGRAM MAP CPU LIBC]... [--readme-build]
                      [--windows-build BUILD CPU]...

CPU is x86_64 or aarch64 (i686 or x86_64 for Windows), LIBC musl or glibc. --readme-build builds the
default preset, as README's build line does, into a folder of the check's
own and checks its program. Before them, the checker itself: it must fail
programs built without each of these (not position-independent, without
canaries, with an executable stack). Exit status: 0 passed, 1 failed, 125
skipped (a tool is missing).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import terminal_harness as harness

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OBJDUMP = {"x86_64": "objdump", "aarch64": "aarch64-linux-gnu-objdump"}
START_FILES = re.compile(r"(^|/)(crt1|rcrt1|Scrt1|crti|crtn|crtbegin\w*|crtend\w*)\.o$")
SECTION = re.compile(r"^ (\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$")
CONTINUED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+([A-Za-z_][A-Za-z0-9_.@]*)$")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")


def run(command, timeout=300):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout,
                          check=True).stdout


def own_code(map_file):
    """The address ranges of the program's own code in the linker's map, and
    the address of each symbol the map names."""
    ranges, symbols, pending, laid_out = [], {}, None, False
    with open(map_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            # What comes before is the input the link discarded.
            laid_out = laid_out or line.startswith("Linker script and memory map")
            if not laid_out:
                continue
            match = SECTION.match(line)
            if match:
                pending = match.group(1) if match.group(2) is None else None
                if match.group(2) is not None:
                    entry = (match.group(1), int(match.group(2), 16), int(match.group(3), 16),
                             match.group(4))
                else:
                    continue
            elif pending and CONTINUED.match(line):
                address, size, source = CONTINUED.match(line).groups()
                entry = (pending, int(address, 16), int(size, 16), source)
                pending = None
            else:
                symbol = SYMBOL.match(line)
                if symbol:
                    symbols.setdefault(symbol.group(2), int(symbol.group(1), 16))
                pending = None
                continue
            name, address, size, source = entry
            library_member = "(" in source
            if name.startswith(".text") and size and not library_member \
                    and not START_FILES.search(source.strip()):
                ranges.append((address, address + size))
    return ranges, symbols


def instructions(program, cpu):
    """(address, mnemonic, operands) of every instruction of the program."""
    listing = run([OBJDUMP[cpu], "-d", "--no-show-raw-insn", program])
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            yield int(match.group(1), 16), match.group(2), match.group(3)


def check_program(program, map_file, cpu, libc):
    """The failures of one program, and what was found."""
    failures, found = [], []
    header = run(["readelf", "-hW", program])
    segments = run(["readelf", "-lW", program])
    dynamic = run(["readelf", "-dW", program])
    if not re.search(r"Type:\s+DYN\b", header):
        failures.append("not position-independent: the ELF type is not DYN")
    if not re.search(r"FLAGS_1\).*\bPIE\b", dynamic):
        failures.append("no PIE flag in the dynamic section")
    if re.search(r"^\s*INTERP\b", segments, re.M):
        failures.append("a program interpreter: not a static program")
    if re.search(r"\bTEXTREL\b", dynamic):
        failures.append("relocations of its code (TEXTREL)")
    stack = [line for line in segments.splitlines() if line.split()[:1] == ["GNU_STACK"]]
    if not stack:
        failures.append("no GNU_STACK header: the kernel may make the stack executable")
    elif "E" in stack[0].split()[-2]:
        failures.append("an executable stack")
    for line in segments.splitlines():
        fields = line.split()
        if fields[:1] == ["LOAD"] and "W" in fields[-2] and "E" in fields[-2]:
            failures.append("a segment both writable and executable: " + line.strip())
    relro = bool(re.search(r"^\s*GNU_RELRO\b", segments, re.M))
    if libc == "glibc" and not relro:
        failures.append("no read-only relocations (GNU_RELRO), which glibc's start-up applies")
    ranges, symbols = own_code(map_file)
    if not ranges:
        failures.append("the map %s names no code of the program's own objects" % map_file)
        return failures, found
    fail_address = symbols.get("__stack_chk_fail")
    own = lambda address: any(start <= address < end for start, end in ranges)
    canaries = signed = 0
    for address, mnemonic, operands in instructions(program, cpu):
        if not own(address):
            continue
        target = re.match(r"(?:0x)?([0-9a-f]+)\b", operands)
        if mnemonic in ("call", "bl") and target and fail_address is not None \
                and int(target.group(1), 16) == fail_address:
            canaries += 1
        if mnemonic == "paciasp" or (mnemonic == "hint" and operands.startswith("#0x19")):
            signed += 1
    found.append("%d canary checks in its own code" % canaries)
    if canaries == 0:
        failures.append("no stack canary in the program's own functions (no call to "
                        "__stack_chk_fail from its objects)")
    if cpu == "aarch64":
        found.append("%d functions signing their return address" % signed)
        if signed == 0:
            failures.append("no return address signed (paciasp) in the program's own functions")
    found.append("RELRO" if relro else "no RELRO (the C library applies none)")
    return failures, found


def check_windows_objects(build, cpu):
    """The failures of the objects of VORKA.exe in its build folder, and
    what was found."""
    objects = []
    for folder, _, files in os.walk(os.path.join(build, "CMakeFiles")):
        if re.search(r"/vorka(_convert_parts|_convert|_console|_front|_startup)?\.dir(/|$)", folder):
            objects += [os.path.join(folder, name) for name in files if name.endswith(".obj")]
    if len(objects) < 5:
        return ["only %d objects of the program in %s" % (len(objects), build)], []
    prefix = "_" if cpu == "i686" else ""
    protected = [name for name in sorted(objects)
                 if re.search(r"\bU %s__stack_chk_fail$" % prefix,
                              run(["%s-w64-mingw32-nm" % cpu, "-u", name]), re.M)]
    failures = [] if protected else ["no object of the program has a stack canary (none calls "
                                     "__stack_chk_fail)"]
    return failures, ["%d of its %d objects with canaries" % (len(protected), len(objects))]


def self_test(work, cases):
    """The checker fails a program built without each protection."""
    source = os.path.join(work, "guarded.c")
    with open(source, "w", encoding="ascii") as f:
        f.write("#include <string.h>\n#include <unistd.h>\n"
                "int main(int argc, char **argv) {\n"
                "  char line[64];\n"
                "  strncpy(line, argc > 1 ? argv[1] : \"\", sizeof line - 1);\n"
                "  line[sizeof line - 1] = 0;\n"
                "  return (int)write(1, line, strlen(line)) < 0;\n}\n")
    hardened = ["-O2", "-fPIE", "-static-pie", "-fstack-protector-strong"]
    # name, compiler options, the failure it must give (None: none)
    variants = [
        ("hardened", hardened, None),
        ("not position-independent", ["-O2", "-fno-pie", "-static", "-no-pie",
                                      "-fstack-protector-strong"], "not position-independent"),
        ("without canaries", hardened[:-1] + ["-fno-stack-protector"], "no stack canary"),
        ("with an executable stack", hardened + ["-Wl,-z,execstack"], "an executable stack"),
    ]
    for name, options, expected in variants:
        program = os.path.join(work, "variant")
        map_file = program + ".map"
        try:
            run(["gcc"] + options + ["-o", program, source, "-Wl,-Map=" + map_file], timeout=120)
            failures, _ = check_program(program, map_file, "x86_64", "glibc")
        except (OSError, subprocess.SubprocessError) as error:
            cases.report("the checker on a program %s" % name, ["%s: %s" % (type(error).__name__,
                                                                            error)])
            continue
        if expected is None:
            problems = failures
        elif any(failure.startswith(expected) for failure in failures):
            problems = []
        else:
            problems = ["not failed for '%s' (failures: %s)" % (expected, failures)]
        cases.report("the checker on a program %s: %s" % (
            name, "passed" if expected is None else "'%s'" % expected), problems)


def readme_build(work):
    """README's build line, the default preset, in a folder of its own:
    its program and map."""
    folder = os.path.join(work, "default")
    for command in (["cmake", "--preset", "default", "-B", folder],
                    ["cmake", "--build", folder]):
        subprocess.run(command, cwd=SOURCE, capture_output=True, text=True, timeout=900, check=True)
    return os.path.join(folder, "vorka"), os.path.join(folder, "vorka.map")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", nargs=4, action="append", default=[],
                        metavar=("PROGRAM", "MAP", "CPU", "LIBC"))
    parser.add_argument("--readme-build", action="store_true")
    parser.add_argument("--windows-build", nargs=2, action="append", default=[],
                        metavar=("BUILD", "CPU"))
    options = parser.parse_args()
    cpus = {cpu for _, _, cpu, _ in options.program} | {"x86_64"}
    tools = ["readelf", "gcc", "cmake"] + [OBJDUMP[cpu] for cpu in cpus]
    tools += ["%s-w64-mingw32-nm" % cpu for _, cpu in options.windows_build]
    for tool in tools:
        if shutil.which(tool) is None:
            return harness.skip("%s is missing" % tool)
    harness.exit_on_signals()
    cases = harness.Cases()
    with tempfile.TemporaryDirectory(prefix="vorka-hardening-",
                                     dir=os.environ.get("VORKA_EVIDENCE")) as work:
        self_test(work, cases)
        programs = [tuple(entry) + (os.path.basename(entry[0]),) for entry in options.program]
        if options.readme_build:
            try:
                programs.append(readme_build(work) + ("x86_64", "glibc", "README's build/vorka"))
            except subprocess.CalledProcessError as error:
                cases.report("README's build line", ["%s\n%s%s" % (error, error.stdout,
                                                                   error.stderr)])
        for program, map_file, cpu, libc, title in programs:
            failures, found = check_program(program, map_file, cpu, libc)
            cases.report("%s (%s, %s): PIE, static, NX, canaries%s; %s" % (
                title, cpu, libc, ", signed returns" if cpu == "aarch64" else "",
                ", ".join(found)), failures)
        for build, cpu in options.windows_build:
            failures, found = check_windows_objects(build, cpu)
            cases.report("VORKA.exe (%s): canaries; %s" % (cpu, ", ".join(found)), failures)
    return cases.exit_status()


if __name__ == "__main__":
    sys.exit(main())
