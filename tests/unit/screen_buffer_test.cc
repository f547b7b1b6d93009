// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The WebAssembly module's screen buffer, which the wasm.screen check
// holds against the Unix program in tmux as a whole: here what the program
// never draws there, every byte's glyph, the sizes that fit, and the rows
// that a line goes on from in sequences of calls the program does not make.
#include "screen_buffer.h"

#include <clocale>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cp437.h"

namespace {

// The braces zero the whole cell first, so the bytes of the Char union beyond AsciiChar are not
// left undefined.
CHAR_INFO Cell(char byte, WORD attributes = 7) {
  CHAR_INFO cell{};
  cell.Char.AsciiChar = byte;
  cell.Attributes = attributes;
  return cell;
}

TEST(ScreenBuffer, EveryByteIsItsGlyphInUtf16) {
  // mbrtowc decodes by the current locale, so the glyph table's UTF-8 needs a UTF-8 locale before
  // the loop below can read it.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // One row of 256 columns makes a cell's index equal to the byte drawn in it.
  ShowScreenBuffer({256, 1});
  std::vector<CHAR_INFO> cells;
  // 0x1E differs from the 7 of a blank cell, so the attribute check can only pass if the drawn
  // cells' own colours were stored.
  for (int byte = 0; byte < 256; ++byte) cells.push_back(Cell(static_cast<char>(byte), 0x1E));
  ScreenBufferDrawCells(0, 0, cells.data(), 256);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = kCp437Glyphs[byte];
    std::mbstate_t state{};
    wchar_t character = 0;
    // The count of bytes consumed must be the entry's whole length, which shows that each table
    // entry is exactly one character.
    ASSERT_EQ(std::mbrtowc(&character, glyph.data(), glyph.size(), &state), glyph.size());
    EXPECT_EQ(vorka_console.cells[byte].glyph, static_cast<std::uint16_t>(character)) << "byte " << byte;
    EXPECT_EQ(vorka_console.cells[byte].attributes, 0x1E);
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(ScreenBuffer, SizesThatFit) {
  // Each side must be 1 to 256, and the area is limited too: 256x32 is 8192 cells and fits, while
  // 91x91 is 8281 and does not, though both its sides are in range.
  const std::pair<DisplaySize, bool> cases[] = {
      {{80, 25}, true},   {{1, 1}, true},     {{256, 32}, true},  {{32, 256}, true},
      {{1, 256}, true},   {{0, 25}, false},   {{80, 0}, false},   {{257, 1}, false},
      {{1, 257}, false},  {{256, 33}, false}, {{-1, 25}, false},  {{91, 91}, false},
  };
  for (const auto& [size, fits] : cases) {
    EXPECT_EQ(ScreenBufferFits(size), fits) << size.columns << "x" << size.rows;
  }
}

TEST(ScreenBuffer, ShownBlankWithTheCursorAtTheTopLeft) {
  ShowScreenBuffer({4, 3});
  const CHAR_INFO cells[] = {Cell('a'), Cell('b')};
  // On four columns, (1, 1) is index 5, so these cells land at 5 and 6, inside the ten that the
  // 5x2 screen is checked for: leftovers would be seen.
  ScreenBufferDrawCells(1, 1, cells, 2);
  ScreenBufferEndDrawing(3, 2);
  ShowScreenBuffer({5, 2});
  EXPECT_EQ(ScreenBufferBeginDrawing(), 0);
  EXPECT_EQ(vorka_console.columns, 5);
  EXPECT_EQ(vorka_console.rows, 2);
  EXPECT_EQ(vorka_console.cursor_x, 0);
  EXPECT_EQ(vorka_console.cursor_y, 0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(vorka_console.cells[i].glyph, ' ');
    EXPECT_EQ(vorka_console.cells[i].attributes, 7);
  }
}

// A call on a screen of 4x3: cells drawn at (x, y), n of them, or a scroll.
struct Call {
  // Not used when count is 0.
  int x;
  int y;
  int count;  // 0: a scroll
};

TEST(ScreenBuffer, RowsThatALineGoesOnFrom) {
  const struct {
    const char* name;
    std::initializer_list<Call> calls;
    // One digit for each row from the top, 1 where its line goes on in the row below. A full row 2
    // scrolled up becomes row 1, and a draw at (0, 2) then flags it: "010".
    std::string continues;
  } cases[] = {
      {"a row written to its end, then the next from its start", {{0, 0, 4}, {0, 1, 2}}, "100"},
      {"a row ended by another write first", {{0, 0, 4}, {0, 2, 1}, {0, 1, 2}}, "000"},
      {"the next row not from its start", {{0, 0, 4}, {1, 1, 2}}, "000"},
      {"a row not written to its end", {{0, 0, 3}, {0, 1, 2}}, "000"},
      {"a row not written to its end, then its last cell", {{0, 0, 3}, {3, 0, 1}, {0, 1, 1}}, "100"},
      {"the last row, scrolled up, then the new last row", {{0, 2, 4}, {0, 0, 0}, {0, 2, 1}}, "010"},
      {"the last row, scrolled up twice", {{0, 2, 4}, {0, 0, 0}, {0, 0, 0}, {0, 2, 1}}, "000"},
      {"a middle row, scrolled up, then the row below it", {{0, 1, 4}, {0, 0, 0}, {0, 1, 1}}, "000"},
      {"a line over three rows", {{0, 0, 4}, {0, 1, 4}, {0, 2, 1}}, "110"},
      {"the flag goes up with the scroll", {{0, 0, 4}, {0, 1, 1}, {0, 0, 0}}, "000"},
      {"and with the row below it", {{0, 1, 4}, {0, 2, 1}, {0, 0, 0}}, "100"},
  };
  for (const auto& test : cases) {
    // Showing the screen anew clears the flags, so no case depends on the one before.
    ShowScreenBuffer({4, 3});
    const CHAR_INFO cells[] = {Cell('w'), Cell('x'), Cell('y'), Cell('z')};
    for (const Call& call : test.calls) {
      if (call.count == 0) {
        ScreenBufferScrollUp(7);
      } else {
        ScreenBufferDrawCells(call.x, call.y, cells, call.count);
      }
    }
    std::string continues;
    for (int y = 0; y < 3; ++y) continues += vorka_console.continues[y] != 0 ? '1' : '0';
    EXPECT_EQ(continues, test.continues) << test.name;
  }
}

TEST(ScreenBuffer, AScrollBringsInABlankRowInTheFillsColours) {
  ShowScreenBuffer({2, 2});
  const CHAR_INFO cells[] = {Cell('a', 0x07), Cell('b', 0x1F)};
  ScreenBufferDrawCells(0, 1, cells, 2);
  // The last row's cells, indexes 2 and 3, move to 0 and 1. The fill differs from both drawn
  // attributes and from the blank 7, so the new row's colours can have come only from this
  // argument.
  ScreenBufferScrollUp(0x4E);
  EXPECT_EQ(vorka_console.cells[0].glyph, 'a');
  EXPECT_EQ(vorka_console.cells[1].attributes, 0x1F);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(vorka_console.cells[i].glyph, ' ');
    EXPECT_EQ(vorka_console.cells[i].attributes, 0x4E);
  }
}

}  // namespace
