#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Checks VORKA.exe as a Windows program file, reading it byte by byte: a
32-bit (PE32, i386) console program with no time in its header, whose
resources hold the icon group APPICON with one 32x32 image in 256 colours,
and the version record; hardened: loaded at a random address (DYNAMIC_BASE,
with the relocations that let the system move it), its data never executed
(NX_COMPAT), and no exception handler taken from the stack (NO_SEH; the
64-bit program's handlers are tables of the file), the 64-bit one with
addresses from all of its address space (HIGH_ENTROPY_VA).

    tests/package/windows_exe.py VORKA.exe [--icon res/vorka.ico] [--x86-64]

With --icon, the embedded image must be the very image of that icon file.
With --x86-64, the program must be the 64-bit one (PE32+, x86-64) instead.
Prints one line per check; exits with 1 when any fails.
"""

import argparse
import struct
import sys

IMAGE_FILE_MACHINE_I386 = 0x14C
IMAGE_FILE_MACHINE_AMD64 = 0x8664
PE32_MAGIC = 0x10B
PE32_PLUS_MAGIC = 0x20B
SUBSYSTEM_WINDOWS_CUI = 3
RESOURCE_DIRECTORY_INDEX = 2
BASE_RELOCATION_DIRECTORY_INDEX = 5
IMAGE_DLLCHARACTERISTICS = {
    "HIGH_ENTROPY_VA": 0x0020,
    "DYNAMIC_BASE": 0x0040,
    "NX_COMPAT": 0x0100,
    "NO_SEH": 0x0400,
}
RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16

EXPECTED_VERSION_STRINGS = {
    "FileVersion": "1.0.0.0",
    "ProductVersion": "1.0.0.0",
    "FileDescription": "Converts numbers into BIN, OCT, DEC and HEX bases",
    "InternalName": "VORKA",
    "ProductName": "VORKA",
    "OriginalFilename": "VORKA.exe",
    # The banner's attribution line, word for word.
    "LegalCopyright": "Copyright (c) 2026 The Vorka developers - free to use and share",
}


class PeFile:
    """The headers, sections and resource tree of a PE file."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, section_count, self.time_stamp, _, _, optional_size,
         _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        directories = optional + (96 if self.magic == PE32_MAGIC else 112)
        self.resource_rva, self.resource_size = struct.unpack_from(
            "<II", data, directories + 8 * RESOURCE_DIRECTORY_INDEX)
        _, self.relocations_size = struct.unpack_from(
            "<II", data, directories + 8 * BASE_RELOCATION_DIRECTORY_INDEX)
        self.sections = []
        for i in range(section_count):
            header = optional + optional_size + 40 * i
            name = data[header:header + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
                "<IIII", data, header + 8)
            self.sections.append((name, virtual_address, max(virtual_size, raw_size), raw_offset))

    def offset_of(self, rva):
        for _, address, size, raw in self.sections:
            if address <= rva < address + size:
                return rva - address + raw
        raise ValueError("address %#x lies in no section" % rva)

    def resources(self):
        """{(type, name, language): bytes}; a name is an int or a str."""
        if not self.resource_rva:
            return {}
        base = self.offset_of(self.resource_rva)
        found = {}

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if name & 0x80000000:
                    at = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        for kind, names in entries(0):
            for name, languages in entries(names & 0x7FFFFFFF):
                for language, entry in entries(languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + entry)
                    at = self.offset_of(rva)
                    found[(kind, name, language)] = self.data[at:at + size]
        return found


def version_nodes(data, start, end):
    """The nodes of a version record: (key, value, children) each."""
    def align(n):
        return (n + 3) & ~3

    while start + 6 <= end:
        length, value_length, kind = struct.unpack_from("<HHH", data, start)
        if length == 0:
            break
        key_end = start + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[start + 6:key_end].decode("utf-16-le")
        at = align(key_end + 2)
        if kind == 1:  # text: the length counts characters
            value = data[at:at + 2 * value_length].decode("utf-16-le").split("\0")[0]
            at += 2 * value_length
        else:
            value = data[at:at + value_length]
            at += value_length
        children = list(version_nodes(data, align(at), start + length))
        yield key, value, children
        start = align(start + length)


def check(pe, icon_file, x86_64=False):
    """Yields (holds, description) for every check."""
    if x86_64:
        yield pe.machine == IMAGE_FILE_MACHINE_AMD64, "machine x86-64 (%#x)" % pe.machine
        yield pe.magic == PE32_PLUS_MAGIC, "PE32+, not PE32 (magic %#x)" % pe.magic
    else:
        yield pe.machine == IMAGE_FILE_MACHINE_I386, "machine i386 (%#x)" % pe.machine
        yield pe.magic == PE32_MAGIC, "PE32, not PE32+ (magic %#x)" % pe.magic
    yield pe.subsystem == SUBSYSTEM_WINDOWS_CUI, "console subsystem (%d)" % pe.subsystem
    # A time in the header would make each build, or each packing, of the
    # same sources a different file.
    yield pe.time_stamp == 0, "no time in the file header (%#x)" % pe.time_stamp
    wanted = ["DYNAMIC_BASE", "NX_COMPAT"] + (["HIGH_ENTROPY_VA"] if x86_64 else ["NO_SEH"])
    for flag in wanted:
        yield pe.dll_characteristics & IMAGE_DLLCHARACTERISTICS[flag], \
            "%s in the header's DLL characteristics (%#06x)" % (flag, pe.dll_characteristics)
    yield pe.relocations_size > 0, \
        "base relocations, so that the system can load it elsewhere (%d bytes)" % pe.relocations_size

    resources = pe.resources()
    groups = {name: data for (kind, name, _), data in resources.items() if kind == RT_GROUP_ICON}
    icons = {name: data for (kind, name, _), data in resources.items() if kind == RT_ICON}
    yield list(groups) == ["APPICON"], "one icon group, APPICON (%s)" % list(groups)
    yield len(icons) == 1, "one icon image (%d)" % len(icons)
    if "APPICON" in groups:
        group = groups["APPICON"]
        _, kind, count = struct.unpack_from("<HHH", group, 0)
        yield kind == 1 and count == 1, "APPICON holds one image (%d)" % count
        width, height, colours, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
        yield (width, height, colours, bits) == (32, 32, 0, 8), \
            "APPICON entry: 32x32, 256 colours, 8 bits (%dx%d, %d, %d bits)" % (width, height, colours, bits)
        image = icons.get(icon_id, b"")
        yield len(image) == size, "the image named by APPICON is there (%d bytes)" % len(image)
        if len(image) >= 40:
            _, dib_width, dib_height, _, dib_bits = struct.unpack_from("<IiiHH", image, 0)
            yield (dib_width, dib_height, dib_bits) == (32, 64, 8), \
                "the image is 32x32 in 8 bits with its mask (%dx%d, %d bits)" % (dib_width, dib_height, dib_bits)
        if icon_file:
            with open(icon_file, "rb") as f:
                ico = f.read()
            ico_size, ico_offset = struct.unpack_from("<II", ico, 6 + 8)
            yield image == ico[ico_offset:ico_offset + ico_size], "the image is the one of %s" % icon_file

    records = [data for (kind, _, _), data in resources.items() if kind == RT_VERSION]
    yield len(records) == 1, "one version record (%d)" % len(records)
    if not records:
        return
    record = records[0]
    (key, fixed, children), = version_nodes(record, 0, len(record))
    yield key == "VS_VERSION_INFO", "version record key (%s)" % key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed, 0)
    yield signature == 0xFEEF04BD, "fixed version info signature (%#x)" % signature
    yield (file_ms, file_ls) == (0x00010000, 0), "numeric file version 1,0,0,0 (%#x, %#x)" % (file_ms, file_ls)
    yield (product_ms, product_ls) == (0x00010000, 0), \
        "numeric product version 1,0,0,0 (%#x, %#x)" % (product_ms, product_ls)
    strings = {}
    translations = []
    for child_key, value, grandchildren in children:
        if child_key == "StringFileInfo":
            for table_key, _, entries in grandchildren:
                strings[table_key.upper()] = {k: v for k, v, _ in entries}
        elif child_key == "VarFileInfo":
            for var_key, value_bytes, _ in grandchildren:
                if var_key == "Translation":
                    for i in range(0, len(value_bytes) - 3, 4):
                        translations.append("%04X%04X" % struct.unpack_from("<HH", value_bytes, i))
    yield len(strings) == 1, "one string table (%s)" % list(strings)
    yield sorted(strings) == sorted(translations), \
        "the translation names the string table (%s, %s)" % (translations, list(strings))
    table = next(iter(strings.values()), {})
    for name, expected in EXPECTED_VERSION_STRINGS.items():
        actual = table.get(name)
        yield actual == expected, "%s is %r (%r)" % (name, expected, actual)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--icon", help="the icon file whose image must be embedded")
    parser.add_argument("--x86-64", action="store_true", help="the 64-bit program (PE32+, x86-64)")
    args = parser.parse_args()
    with open(args.program, "rb") as f:
        pe = PeFile(f.read())
    failed = 0
    for holds, description in check(pe, args.icon, args.x86_64):
        print("%s %s" % ("ok  " if holds else "FAIL", description))
        failed += not holds
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
