// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <algorithm>
#include <cstddef>

HANDLE OutputHandle = nullptr;
WORD ForegroundColor = 7;
WORD BackgroundColor = 0;
bool ScrollPending = false;

namespace {

// One WriteConsoleOutputA never writes more than this many cells.
constexpr int kMaxSegmentCells = 255;

WORD TextAttribute() { return static_cast<WORD>(BackgroundColor * 16 + ForegroundColor); }

COORD Position(int x, int y) { return COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}; }

void SetCell(CHAR_INFO& cell, char byte, WORD attribute) {
  // The upper byte of the character field must be zero: clear the whole
  // field before the byte goes into its lower half.
  cell.Char.UnicodeChar = 0;
  cell.Char.AsciiChar = byte;
  cell.Attributes = attribute;
}

}  // namespace

void ConsolePrint(std::string_view text) {
  if (text.empty()) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(OutputHandle, &info)) return;
  const int columns = info.dwSize.X;
  const int rows = info.dwSize.Y;
  if (columns < 1 || rows < 1) return;
  // A console keeps its cursor inside the buffer; the clamp only keeps a
  // stray position from stalling the loop below.
  int x = std::clamp<int>(info.dwCursorPosition.X, 0, columns - 1);
  int y = std::clamp<int>(info.dwCursorPosition.Y, 0, rows - 1);

  const WORD attribute = TextAttribute();
  CHAR_INFO cells[kMaxSegmentCells + 1];
  std::size_t next = 0;
  while (next < text.size()) {
    if (ScrollPending) {
      ScrollPending = false;
      ConsoleScrollUp();
    }
    const auto room = static_cast<std::size_t>(std::min(columns - x, kMaxSegmentCells));
    const int count = static_cast<int>(std::min(text.size() - next, room));
    for (int i = 0; i < count; ++i) SetCell(cells[i], text[next + static_cast<std::size_t>(i)], attribute);
    SMALL_RECT region{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + count - 1),
                      static_cast<SHORT>(y)};
    WriteConsoleOutputA(OutputHandle, cells, Position(count, 1), Position(0, 0), &region);
    next += static_cast<std::size_t>(count);

    x += count;
    if (x == columns) {
      x = 0;
      if (y + 1 == rows) {
        // Scrolling now would show an empty last row that may never be used.
        ScrollPending = true;
      } else {
        ++y;
      }
    }
  }
  SetConsoleCursorPosition(OutputHandle, Position(x, y));
}

void ConsoleNewLine() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(OutputHandle, &info)) return;
  const int rows = info.dwSize.Y;
  const bool scroll_pending = ScrollPending;
  ScrollPending = false;
  if (info.dwCursorPosition.Y + 1 < rows) {
    SetConsoleCursorPosition(OutputHandle, Position(0, info.dwCursorPosition.Y + 1));
    return;
  }
  // A full last row left the cursor at its start without scrolling; that
  // scroll is owed first, then the one that ends this line.
  if (scroll_pending) ConsoleScrollUp();
  ConsoleScrollUp();
  SetConsoleCursorPosition(OutputHandle, Position(0, rows - 1));
}

void ConsoleScrollUp() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(OutputHandle, &info)) return;
  const SMALL_RECT everything_below_top{0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                                        static_cast<SHORT>(info.dwSize.Y - 1)};
  CHAR_INFO blank;
  SetCell(blank, ' ', TextAttribute());
  ScrollConsoleScreenBufferA(OutputHandle, &everything_below_top, nullptr, Position(0, 0), &blank);
}
