#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
"""Draws the application icon, vorka.ico: "01" in white on a blue tile.

One 32x32 image in 256 colours (8 bits a pixel, a 256-entry palette) with its
transparency mask, written byte by byte as an ICO file. Run it again after a
change and commit both the script and the icon:

    res/make_icon.py            # writes res/vorka.ico
    res/make_icon.py OUT.ico    # writes OUT.ico (the tests compare the two)
"""

import os
import struct
import sys

SIZE = 32

# Palette indexes and their colours (red, green, blue).
CLEAR, TILE, EDGE, SHADE, INK, INK_SHADOW = range(6)
COLOURS = {
    CLEAR: (0, 0, 0),
    TILE: (32, 96, 192),
    EDGE: (16, 48, 112),
    SHADE: (56, 124, 216),
    INK: (255, 255, 255),
    INK_SHADOW: (12, 36, 88),
}

# 5x7 glyphs, drawn at twice their size.
GLYPHS = {
    "0": [".###.",
          "#...#",
          "#...#",
          "#...#",
          "#...#",
          "#...#",
          ".###."],
    "1": ["..#..",
          ".##..",
          "..#..",
          "..#..",
          "..#..",
          "..#..",
          ".###."],
}
SCALE = 2
TEXT = "01"
CORNER = 6  # radius of the tile's rounded corners, in pixels


def inside_tile(x, y):
    """Whether (x, y) lies on the tile with its rounded corners."""
    def corner_distance(v):
        if v < CORNER:
            return CORNER - v - 0.5
        if v >= SIZE - CORNER:
            return v - (SIZE - CORNER) + 0.5
        return 0.0
    dx, dy = corner_distance(x), corner_distance(y)
    return dx * dx + dy * dy <= CORNER * CORNER


def draw():
    """The picture as rows of palette indexes, top row first."""
    pixels = [[TILE if inside_tile(x, y) else CLEAR for x in range(SIZE)] for y in range(SIZE)]
    # A one-pixel edge, lighter along the top half for a little depth.
    for y in range(SIZE):
        for x in range(SIZE):
            if pixels[y][x] == CLEAR:
                continue
            neighbours = [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
            on_edge = any(not (0 <= nx < SIZE and 0 <= ny < SIZE) or not inside_tile(nx, ny)
                          for nx, ny in neighbours)
            if on_edge:
                pixels[y][x] = EDGE
            elif y < SIZE // 2:
                pixels[y][x] = SHADE

    glyph_width = 5 * SCALE
    gap = 2
    text_width = len(TEXT) * glyph_width + (len(TEXT) - 1) * gap
    left = (SIZE - text_width) // 2
    top = (SIZE - 7 * SCALE) // 2
    for shadow, colour in ((1, INK_SHADOW), (0, INK)):
        for index, character in enumerate(TEXT):
            x0 = left + index * (glyph_width + gap) + shadow
            for row, line in enumerate(GLYPHS[character]):
                for column, mark in enumerate(line):
                    if mark != "#":
                        continue
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            pixels[top + shadow + row * SCALE + dy][x0 + column * SCALE + dx] = colour
    return pixels


def icon_bytes(pixels):
    """An ICO file holding the one image: directory, entry, DIB header,
    palette, pixels (bottom row first) and the 1-bit AND mask."""
    palette = b"".join(struct.pack("<BBBB", *reversed(COLOURS.get(i, (0, 0, 0))), 0)
                       for i in range(256))
    xor_rows = b"".join(bytes(row) for row in reversed(pixels))
    mask_rows = b""
    for row in reversed(pixels):
        bits = 0
        for x, index in enumerate(row):
            if index == CLEAR:  # transparent
                bits |= 1 << (31 - x)
        mask_rows += struct.pack(">I", bits)  # 32 pixels: exactly 4 bytes, already aligned

    header = struct.pack("<IiiHHIIiiII",
                         40,             # biSize
                         SIZE,           # biWidth
                         2 * SIZE,       # biHeight: the colour image and the mask
                         1,              # biPlanes
                         8,              # biBitCount
                         0,              # biCompression: BI_RGB
                         len(xor_rows) + len(mask_rows),
                         0, 0,           # resolution, unused
                         256,            # biClrUsed
                         0)              # biClrImportant
    image = header + palette + xor_rows + mask_rows

    directory = struct.pack("<HHH", 0, 1, 1)  # reserved, type icon, one image
    entry = struct.pack("<BBBBHHII",
                        SIZE, SIZE,
                        0,               # colour count: 0 means 256
                        0,               # reserved
                        1,               # planes
                        8,               # bits a pixel
                        len(image),
                        len(directory) + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "vorka.ico")
    with open(out, "wb") as f:
        f.write(icon_bytes(draw()))


if __name__ == "__main__":
    main()
