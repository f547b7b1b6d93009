// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "screen_buffer.h"

#include <cstddef>
#include <string_view>

#include "cp437.h"

constinit ShownScreen vorka_console{};

namespace {

constexpr WORD kBlankAttributes = 7;

// The line drawn last, when it reached the end of its row: the row, moved
// up with the screen, and the scrolls since. Cells drawn next at the start
// of the row below, with at most the one scroll in between that brings
// that row in on the last row, go on with the same line, as the terminal's
// own wrap takes them (terminal_bytes.h).
struct Wrap {
  int row = -1;
  int scrolls = 0;
};
constinit Wrap wrap;

ShownScreen::Cell& CellAt(int x, int y) {
  return vorka_console.cells[static_cast<std::size_t>(y) * vorka_console.columns +
                             static_cast<std::size_t>(x)];
}

// The UTF-16 code unit of a byte's glyph: every one is a single character
// of the Basic Multilingual Plane, in UTF-8 of one to three bytes.
std::uint16_t Glyph(char byte) {
  const std::string_view text = kCp437Glyphs[static_cast<unsigned char>(byte)];
  const auto unit = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(text[i])); };
  switch (text.size()) {
    case 1:
      return static_cast<std::uint16_t>(unit(0));
    case 2:
      return static_cast<std::uint16_t>(((unit(0) & 0x1F) << 6) | (unit(1) & 0x3F));
    default:
      return static_cast<std::uint16_t>(((unit(0) & 0x0F) << 12) | ((unit(1) & 0x3F) << 6) |
                                        (unit(2) & 0x3F));
  }
}

void BlankRow(int y, WORD attributes) {
  for (int x = 0; x < vorka_console.columns; ++x) {
    CellAt(x, y) = ShownScreen::Cell{' ', attributes};
  }
  vorka_console.continues[y] = 0;
}

}  // namespace

bool ScreenBufferFits(DisplaySize size) {
  return size.columns >= 1 && size.columns <= ShownScreen::kMaxColumns && size.rows >= 1 &&
         size.rows <= ShownScreen::kMaxRows && size.columns * size.rows <= ShownScreen::kMaxCells;
}

void ShowScreenBuffer(DisplaySize size) {
  vorka_console.columns = static_cast<std::uint16_t>(size.columns);
  vorka_console.rows = static_cast<std::uint16_t>(size.rows);
  vorka_console.cursor_x = 0;
  vorka_console.cursor_y = 0;
  for (int y = 0; y < size.rows; ++y) BlankRow(y, kBlankAttributes);
  wrap = Wrap{};
}

int ScreenBufferBeginDrawing() { return 0; }

void ScreenBufferDrawCells(int x, int y, const CHAR_INFO* cells, int count) {
  if (wrap.row >= 0 && x == 0 && y == wrap.row + 1 &&
      (wrap.scrolls == 0 || (wrap.scrolls == 1 && y == vorka_console.rows - 1))) {
    vorka_console.continues[wrap.row] = 1;
  }
  for (int i = 0; i < count; ++i) {
    CellAt(x + i, y) = ShownScreen::Cell{Glyph(cells[i].Char.AsciiChar),
                                         static_cast<std::uint16_t>(cells[i].Attributes & 0xFF)};
  }
  wrap = x + count == vorka_console.columns ? Wrap{y, 0} : Wrap{};
}

void ScreenBufferScrollUp(WORD fill_attribute) {
  const int rows = vorka_console.rows;
  for (int y = 1; y < rows; ++y) {
    for (int x = 0; x < vorka_console.columns; ++x) CellAt(x, y - 1) = CellAt(x, y);
    vorka_console.continues[y - 1] = vorka_console.continues[y];
  }
  BlankRow(rows - 1, fill_attribute);
  if (wrap.row >= 0) wrap = wrap.row > 0 ? Wrap{wrap.row - 1, wrap.scrolls + 1} : Wrap{};
}

bool ScreenBufferEndDrawing(int cursor_x, int cursor_y) {
  vorka_console.cursor_x = static_cast<std::uint16_t>(cursor_x);
  vorka_console.cursor_y = static_cast<std::uint16_t>(cursor_y);
  return true;
}
