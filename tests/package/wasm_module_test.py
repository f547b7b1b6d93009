#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""vorka.wasm as a file: at most 64 KiB; a WebAssembly module with no
custom sections (no names, no debug information, no producers); it imports
exactly the WASI preview1 calls that the program makes, and exports its
entry `_start` and its `memory`, as a WASI command does, and the address
of the screen buffer that a host shows, the global `vorka_console`.

Usage: wasm_module_test.py MODULE
Exit status: 0 passed, 1 failed.
"""

import os
import sys

LIMIT_BYTES = 64 * 1024
MAGIC = b"\0asm\x01\0\0\0"
# The program's arguments and environment, its writes (and the wait when a
# descriptor would block) and the exit. The console input is no descriptor:
# nothing is closed.
IMPORTS = {
    ("wasi_snapshot_preview1", name, "function")
    for name in ("args_get", "args_sizes_get", "environ_get", "environ_sizes_get",
                 "fd_write", "poll_oneoff", "proc_exit")
}
EXPORTS = {("_start", "function"), ("memory", "memory"), ("vorka_console", "global")}
KINDS = {0: "function", 1: "table", 2: "memory", 3: "global"}
CUSTOM, IMPORT, EXPORT = 0, 2, 7


class Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def byte(self):
        value = self.data[self.at]
        self.at += 1
        return value

    def unsigned(self):
        value = shift = 0
        while True:
            byte = self.byte()
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value

    def name(self):
        size = self.unsigned()
        self.at += size
        return self.data[self.at - size:self.at].decode("utf-8")

    def skip_limits(self):
        flags = self.byte()
        self.unsigned()
        if flags & 1:
            self.unsigned()


def sections(data):
    """(id, Reader over its contents, size) of each section in order."""
    reader = Reader(data, len(MAGIC))
    while reader.at < len(data):
        section = reader.byte()
        size = reader.unsigned()
        yield section, Reader(data[:reader.at + size], reader.at), size
        reader.at += size


def imports_of(reader):
    found = set()
    for _ in range(reader.unsigned()):
        module, name, kind = reader.name(), reader.name(), reader.byte()
        if kind == 0:
            reader.unsigned()
        elif kind == 1:
            reader.byte()
            reader.skip_limits()
        elif kind == 2:
            reader.skip_limits()
        else:
            reader.at += 2
        found.add((module, name, KINDS.get(kind, str(kind))))
    return found


def exports_of(reader):
    found = set()
    for _ in range(reader.unsigned()):
        name, kind = reader.name(), reader.byte()
        reader.unsigned()
        found.add((name, KINDS.get(kind, str(kind))))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    failures = []
    if len(data) > LIMIT_BYTES:
        failures.append("%d bytes, more than %d" % (len(data), LIMIT_BYTES))
    if not data.startswith(MAGIC):
        print("FAIL: %s is not a WebAssembly module of version 1" % sys.argv[1])
        return 1
    imports, exports = set(), set()
    for section, reader, size in sections(data):
        if section == CUSTOM:
            failures.append("a custom section %r of %d bytes" % (reader.name(), size))
        elif section == IMPORT:
            imports = imports_of(reader)
        elif section == EXPORT:
            exports = exports_of(reader)
    if imports != IMPORTS:
        failures.append("imports %s; expected %s" % (sorted(imports), sorted(IMPORTS)))
    if exports != EXPORTS:
        failures.append("exports %s; expected %s" % (sorted(exports), sorted(EXPORTS)))
    for failure in failures:
        print("FAIL " + failure)
    print("%s: %d bytes, %d imports, exports %s" % (
        os.path.basename(sys.argv[1]), len(data), len(imports), ", ".join(sorted(e[0] for e in exports))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
