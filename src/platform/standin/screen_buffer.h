// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The WebAssembly module's own console screen buffer, for a host that
// shows it, as the web page does: the console calls draw into its cells,
// and the host reads them from the module's memory once the run has ended
// and shows them as text. It is a console's screen as the program leaves
// it: cells of a glyph and colours, the cursor, and which rows a wrapped
// line goes on from.
#ifndef VORKA_PLATFORM_STANDIN_SCREEN_BUFFER_H_
#define VORKA_PLATFORM_STANDIN_SCREEN_BUFFER_H_

#include <cstdint>

#include "display.h"
#include "winapi.h"

// The screen buffer as it lies in the module's memory, every field
// little-endian, at the address that the module exports as the global
// `vorka_console` (CMakeLists.txt).
struct ShownScreen {
  static constexpr int kMaxColumns = 256;
  static constexpr int kMaxRows = 256;
  static constexpr int kMaxCells = 8192;

  struct Cell {
    std::uint16_t glyph;  // UTF-16: the code page 437 glyph of the byte drawn
    std::uint16_t attributes;
  };

  // Zero until the host has named the size; then the screen is blank, in
  // light grey on black, with the cursor at the top left.
  std::uint16_t columns;
  std::uint16_t rows;
  std::uint16_t cursor_x;
  std::uint16_t cursor_y;
  // 1 where a row's line goes on at the start of the row below, as a
  // terminal marks its own wrap: copied, the two rows are one line.
  std::uint8_t continues[kMaxRows];
  // Row by row, `columns` cells each.
  Cell cells[kMaxCells];
};

extern "C" {
// The one screen buffer, under a name of its own for the export.
extern ShownScreen vorka_console;
}

// Whether a screen buffer of that size fits.
bool ScreenBufferFits(DisplaySize size);
// The screen buffer, blank, of a size that fits: what the host shows.
void ShowScreenBuffer(DisplaySize size);

// As BeginDrawing and the rest of display.h, on the screen buffer. The
// console's cursor starts at the top left, as in a console window of its
// own.
int ScreenBufferBeginDrawing();
void ScreenBufferDrawCells(int x, int y, const CHAR_INFO* cells, int count);
void ScreenBufferScrollUp(WORD fill_attribute);
bool ScreenBufferEndDrawing(int cursor_x, int cursor_y);

#endif  // VORKA_PLATFORM_STANDIN_SCREEN_BUFFER_H_
