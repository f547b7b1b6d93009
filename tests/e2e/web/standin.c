// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
//
// A stand-in for vorka.wasm, for the page's checks before a WebAssembly
// build of the program is at hand: a WASI command module on the same C
// library (wasi-libc) that replays the screen the native program left on a
// terminal of the console's size for the same command tail (recordings.h,
// made by tests/e2e/web_standin.py), into a screen buffer laid out as the
// program's (src/platform/standin/screen_buffer.h) and exported under the
// same name, and ends with the status the program gives a host that shows
// its console. Like the program, it shows the console only when the host
// names its size (VORKA_CONSOLE=COLUMNSxROWS). A tail or size without a
// recording leaves the screen blank and ends with 125.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct cell {
  uint16_t glyph;
  uint16_t attributes;
};

struct shown_screen {
  uint16_t columns, rows, cursor_x, cursor_y;
  uint8_t continues[256];
  struct cell cells[8192];
};

struct shown_screen vorka_console;

// The screen as recorded: its rows' glyphs, UTF-16, row by row, and their
// colours, one byte a cell.
struct recording {
  const char* tail;
  int columns, rows, cursor_x, cursor_y, status;
  const char* continues;  // '1' for each row whose line goes on below
  const uint16_t* glyphs;
  const uint8_t* attributes;
};

#include "recordings.h"

int main(int argc, char** argv) {
  // The arguments after the program's name, joined by blanks.
  static char tail[4096];
  size_t at = 0;
  for (int i = 1; i < argc; ++i) {
    size_t length = strlen(argv[i]);
    if (at + length + 2 > sizeof tail) return 255;
    memcpy(tail + at, argv[i], length);
    at += length;
    if (i + 1 < argc) tail[at++] = ' ';
  }
  tail[at] = 0;
  const char* console = getenv("VORKA_CONSOLE");
  int columns = 0, rows = 0;
  if (console == NULL || sscanf(console, "%dx%d", &columns, &rows) != 2 || columns < 1 ||
      rows < 1 || columns > 256 || rows > 256 || columns * rows > 8192) {
    return 125;
  }
  vorka_console.columns = (uint16_t)columns;
  vorka_console.rows = (uint16_t)rows;
  for (int i = 0; i < columns * rows; ++i) vorka_console.cells[i] = (struct cell){' ', 7};
  for (size_t i = 0; i < sizeof recordings / sizeof recordings[0]; ++i) {
    const struct recording* r = &recordings[i];
    if (strcmp(r->tail, tail) != 0 || r->columns != columns || r->rows != rows) continue;
    for (int c = 0; c < columns * rows; ++c) {
      vorka_console.cells[c] = (struct cell){r->glyphs[c], r->attributes[c]};
    }
    for (int y = 0; y < rows; ++y) vorka_console.continues[y] = r->continues[y] == '1';
    vorka_console.cursor_x = (uint16_t)r->cursor_x;
    vorka_console.cursor_y = (uint16_t)r->cursor_y;
    return r->status;
  }
  return 125;
}
