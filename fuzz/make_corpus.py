#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the documented cases: the number literals of the parsing
tables, the command lines of the argument rules, the console scenes of the
line output (encoded as console_output_fuzz.cc reads them), and the
command tails as whole runs on consoles of several sizes (as
two_consoles_fuzz.cc reads them). Run it again
after changing the cases; it replaces the directories' contents.
"""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent

NUMBER_TEXTS = [
    # Radix literals.
    "&B1010", "&O17", "&Q17", "&17", "&Hff", "&hFF", "&habcdef", "&H1G", "&HG", "&O8",
    "&x1", "&", "&H", "&B102", "&H-1", "&H 1", " &H10", "&H7FFF", "&H8000", "&HFFFF",
    "&HFFFF%", "&H0FFFF", "&HFFFF&", "&HFFFF?", "&H8000??", "&H10000", "&H80000000",
    "&HFFFFFFFF", "&HFFFFFFFF&", "&H0FFFFFFFF", "&HFFFFFFFF&&", "&H100000000",
    "&HFFFFFFFFFFFFFFFF", "&H8000000000000000", "&HFFFFFFFFFFFFFFFF?",
    "&H10000000000000000", "&B" + "1" * 16, "&B" + "1" * 17, "&O177777", "&O37777777777",
    "&H" + "0" * 20 + "1", "&HFFFF&&&", "&H1????",
    # Decimal literals.
    "255", "-5", "+7", " 42", "42 ", "\t42", "\r42", "2.5", "3.5", "-2.5", "0.5", ".5",
    "1.5", "1E3", "1e3", "1d3", "1D3", "0.000123E7", "12E-3", "1E", "1E+-5", "1.2.3",
    "12abc", "1,000", "5%", "abc", "", "-", "--5", "-&H1", "2147483648", "4294967295",
    "4294967296", "-2147483649", "9007199254740993", "1E18", "9223372036854775807",
    "1E19", "1E4932", "1E65540", "1E-5000", "123456789.987654321", "1E99999999",
    "123456789012345678901234", "0E5000", "1E5.5", "0.05", "\n 7",
]

COMMAND_TAILS = [
    "", "/?", "-?", "/h ff /?", "12-?3", '"x/?"', "/?b", "/b?", "/b", "/b /h", '""',
    "/b 1010", "1010 /b", "/b /h ff", "/h ff /b", "/bx 101", "/BINARY 101", "-B 101",
    "/x 5", "/ 5", "- 5", "-5", "5 7", '" 12 "', '"1 2"', '"/h" ff', '"/h ff"', '" " 7',
    "5,6", '5 "', "&hff", "/h &hff", 'ab"cd', '"ab"cd', '"ab""cd"', '"" 5', '"a b" c',
    '"unclosed blank', '""""x', "/b " * 20,
]

COMMAND_LINES = [
    "vorka", "vorka    ", '"C:\\dir with blanks\\vorka.exe"   /h ff', '"vorka"5',
    '"never closed /h ff', " vorka 5", "   ", "vorka\t5", "vorka\x01 5", "vork\xe4 5", "",
    '"" 7',
] + ["vorka " + tail for tail in COMMAND_TAILS]


def console_scene(columns, rows, x, y, operations):
    """Encodes a screen size, a start cursor and operations: None ends the
    line, a bytes object is printed."""
    wide = columns - 1
    data = bytearray([wide & 0xFF, wide >> 8, rows - 1, x, y])
    for operation in operations:
        if operation is None:
            data.append(0)
        else:
            data += bytes([3, len(operation) & 0xFF, len(operation) >> 8]) + operation
    return bytes(data)


def console_scenes():
    c, r = 20, 6
    return [
        console_scene(c, r, 0, 0, [b""]),                       # empty text: nothing
        console_scene(c, r, 0, 0, [b"abc", None]),              # abc, then the next row
        console_scene(c, r, 0, 1, [b"x" * (c + 4)]),            # runs on into the next row
        console_scene(c, r, 0, 1, [b"x" * c, None]),            # fills the row: a blank row
        console_scene(c, r, 0, r - 1, [b"x" * c, b"fg"]),       # full last row, then more
        console_scene(c, r, 0, r - 1, [b"x" * c, None]),        # full last row, line end
        console_scene(c, r, 5, r - 1, [None]),                  # line end on the last row
        console_scene(c, r, 0, 0, [b"xy\r\n\tz"]),              # control bytes are cells
        console_scene(c, r, 0, 0, [bytes(range(256)) * 2]),     # longer than the buffer
        console_scene(c, r, c - 2, r - 1, [b"abcdef"]),         # two columns left
        console_scene(300, 3, 0, 0, [b"w" * 600, None]),        # rows wider than 255
        console_scene(1, 1, 0, 0, [b"ab", None, b"c"]),         # a one-cell screen
        console_scene(80, 12, 0, 0, [b"VORKA - The Base Converter - Version 1.0", None,
                                     b"Binary       : 11111111", None]),
    ]


def program_run(columns, rows, arguments):
    """Encodes a console size and an argument vector, the program's name
    first, as two_consoles_fuzz.cc reads them."""
    wide = columns - 1
    return bytes([wide & 0xFF, wide >> 8, rows - 1]) + b"\0".join(
        argument.encode("latin-1") for argument in arguments)


def program_runs():
    sizes = [(80, 24), (20, 6), (1, 1), (30, 1), (300, 10), (16, 20), (2, 2)]
    runs = []
    for i, tail in enumerate(COMMAND_TAILS):
        columns, rows = sizes[i % len(sizes)]
        runs.append(program_run(columns, rows, ["vorka"] + tail.split(" ")))
    runs += [
        program_run(80, 24, ["vorka", "/h", "ff"]),
        program_run(40, 5, ["vorka", "a b", "7"]),
        program_run(20, 3, ["v", "\t5"]),
        program_run(12, 4, ["vorka", "\x01\x1b[31m\x7f\xff"]),
        program_run(80, 24, [""]),
        program_run(80, 24, ["dir with blanks/vorka", "-5"]),
        program_run(255, 3, ["vorka", "/b", "1" * 300]),
    ]
    return runs


def write(target, named_seeds):
    directory = HERE / "corpus" / target
    shutil.rmtree(directory, ignore_errors=True)
    directory.mkdir(parents=True)
    for name, seed in named_seeds:
        (directory / name).write_bytes(seed)


def main():
    write("number_parse", [("case-%03d" % i, text.encode("latin-1"))
                           for i, text in enumerate(NUMBER_TEXTS)])
    write("command_line", [("case-%03d" % i, line.encode("latin-1"))
                           for i, line in enumerate(COMMAND_LINES)])
    write("console_output", [("case-%03d" % i, scene) for i, scene in enumerate(console_scenes())])
    write("two_consoles", [("case-%03d" % i, run) for i, run in enumerate(program_runs())])


if __name__ == "__main__":
    main()
