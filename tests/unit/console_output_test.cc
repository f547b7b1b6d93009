// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console line output against the in-memory screen buffer: cells, attributes,
// cursor and scroll counts after ConsolePrint and ConsoleNewLine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console_model.h"
#include "fake_winapi.h"
#include "program_state.h"

namespace {

constexpr WORD kTextAttribute = 7;
// The low four bits are the text colour and the next four the background: 0x1F is 15 on 1.
constexpr WORD kWhiteOnBlue = 0x1F;

class ConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(80, 25, 0, 0); }

  // Replaces the 80 by 25 screen from SetUp when a test needs another size or starting cursor. A
  // test may call it again midway to begin afresh.
  static void Start(int columns, int rows, int x, int y) {
    fake::Reset(columns, rows);
    fake::SetCursor(x, y);
    ResetProgramState(fake::kStandardOutput);
  }

  static void ExpectCursor(int x, int y) {
    EXPECT_EQ(fake::Cursor().X, x);
    EXPECT_EQ(fake::Cursor().Y, y);
  }

  static std::string Blank(std::size_t columns) { return std::string(columns, ' '); }
};

// An empty text must not use up the pending scroll, or the screen would move with nothing to
// print. The flag is set by hand here, on the last row of 25.
TEST_F(ConsoleOutputTest, EmptyTextMakesNoConsoleCallAndKeepsThePendingScroll) {
  fake::SetCursor(5, 24);
  ScrollPending = true;
  ConsolePrint("");
  EXPECT_TRUE(fake::Calls().empty());
  EXPECT_TRUE(ScrollPending);
  ExpectCursor(5, 24);
}

TEST_F(ConsoleOutputTest, ShortLineIsOneWriteThenNewLineMovesToNextRow) {
  ConsolePrint("abc");
  // The order matters: the query tells where the cursor is, and writing cells does not move it, so
  // it has to be placed afterwards.
  EXPECT_EQ(fake::Calls(), (std::vector<std::string>{"GetConsoleScreenBufferInfo", "WriteConsoleOutputA",
                                                     "SetConsoleCursorPosition"}));
  ConsoleNewLine();
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(fake::CellAt(x, 0).ch, "abc"[x]);
    EXPECT_EQ(fake::CellAt(x, 0).attributes, kTextAttribute);
  }
  EXPECT_EQ(fake::RowText(0), "abc" + Blank(77));
  ExpectCursor(0, 1);
  EXPECT_EQ(fake::ScrollCount(), 0);
}

// Ten bytes fill row 2 and the other four go to row 3, one write for each row.
TEST_F(ConsoleOutputTest, LongTextWrapsToTheStartOfTheNextRow) {
  Start(10, 5, 0, 2);
  ConsolePrint("0123456789abcd");
  EXPECT_EQ(fake::RowText(2), "0123456789");
  EXPECT_EQ(fake::RowText(3), "abcd" + Blank(6));
  ExpectCursor(4, 3);
  EXPECT_EQ(fake::WriteCount(), 2);
}

// The tenth byte already takes the cursor to row 2, so the new line moves on to row 3 and row 2
// stays blank.
TEST_F(ConsoleOutputTest, FullRowThenNewLineLeavesOneBlankRow) {
  Start(10, 5, 0, 1);
  ConsolePrint("0123456789");
  ExpectCursor(0, 2);
  ConsoleNewLine();
  ExpectCursor(0, 3);
  EXPECT_EQ(fake::RowText(1), "0123456789");
  EXPECT_EQ(fake::RowText(2), Blank(10));
  EXPECT_EQ(fake::ScrollCount(), 0);
}

// The cursor returns to column 0 of the row just filled, because there is no row below. Only
// ScrollPending then tells that the next byte has to scroll first instead of overwriting the
// digits.
TEST_F(ConsoleOutputTest, FullLastRowDefersItsScroll) {
  Start(10, 5, 0, 4);
  ConsolePrint("0123456789");
  EXPECT_EQ(fake::ScrollCount(), 0);
  EXPECT_TRUE(ScrollPending);
  ExpectCursor(0, 4);
  EXPECT_EQ(fake::RowText(4), "0123456789");
}

TEST_F(ConsoleOutputTest, MoreTextAfterAFullLastRowScrollsOnceFirst) {
  Start(10, 5, 0, 4);
  ConsolePrint("0123456789");
  ConsolePrint("fg");
  EXPECT_EQ(fake::ScrollCount(), 1);
  EXPECT_FALSE(ScrollPending);
  EXPECT_EQ(fake::RowText(3), "0123456789");
  EXPECT_EQ(fake::RowText(4), "fg" + Blank(8));
  ExpectCursor(2, 4);
}

// One scroll is the one put off by the full row, the other belongs to the new line itself, so the
// digits rise from row 4 to row 2.
TEST_F(ConsoleOutputTest, NewLineAfterAFullLastRowScrollsTwice) {
  Start(10, 5, 0, 4);
  ConsolePrint("0123456789");
  ConsoleNewLine();
  EXPECT_EQ(fake::ScrollCount(), 2);
  EXPECT_FALSE(ScrollPending);
  EXPECT_EQ(fake::RowText(2), "0123456789");
  EXPECT_EQ(fake::RowText(3), Blank(10));
  EXPECT_EQ(fake::RowText(4), Blank(10));
  ExpectCursor(0, 4);
}

// The text ends at column 6 of 10, so no scroll is pending and the new line needs just its own.
TEST_F(ConsoleOutputTest, NewLineOnTheLastRowScrollsOnce) {
  Start(10, 5, 3, 4);
  ConsolePrint("abc");
  ConsoleNewLine();
  EXPECT_EQ(fake::ScrollCount(), 1);
  EXPECT_EQ(fake::RowText(3), "   abc    ");
  EXPECT_EQ(fake::RowText(4), Blank(10));
  ExpectCursor(0, 4);
}

TEST_F(ConsoleOutputTest, ControlBytesAreOrdinaryCells) {
  // The explicit length keeps the zero byte in the middle from cutting the text short.
  const std::string text("xy\r\n\tz\0\a\b\x1b\xff", 11);
  ConsolePrint(text);
  for (int x = 0; x < static_cast<int>(text.size()); ++x) EXPECT_EQ(fake::CellAt(x, 0).ch, text[x]) << x;
  ExpectCursor(static_cast<int>(text.size()), 0);
  EXPECT_EQ(fake::RowText(1), Blank(80));
}

TEST_F(ConsoleOutputTest, TextLongerThanTheBufferKeepsItsLastRows) {
  Start(7, 3, 0, 0);
  std::string text;
  for (int i = 0; i < 38; ++i) text += static_cast<char>('A' + i % 26);
  ConsolePrint(text);
  // 38 bytes are rows of 7, 7, 7, 7, 7 and 3: three rows beyond the last.
  EXPECT_EQ(fake::ScrollCount(), 3);
  // The first three rows of text have scrolled away, so the screen starts at byte 3 * 7 = 21.
  EXPECT_EQ(fake::RowText(0), text.substr(21, 7));
  EXPECT_EQ(fake::RowText(1), text.substr(28, 7));
  EXPECT_EQ(fake::RowText(2), text.substr(35) + Blank(4));
  ExpectCursor(3, 2);
}

// Only "ab" fits into columns 8 and 9. The scroll then fills the new last row with spaces, which
// is why no dots follow "cdef".
TEST_F(ConsoleOutputTest, TextStartingNearTheEndOfTheLastRowScrollsAndGoesOn) {
  Start(10, 3, 8, 2);
  fake::FillScreen('.', kTextAttribute);
  ConsolePrint("abcdef");
  EXPECT_EQ(fake::ScrollCount(), 1);
  EXPECT_EQ(fake::RowText(0), "..........");
  EXPECT_EQ(fake::RowText(1), "........ab");
  EXPECT_EQ(fake::RowText(2), "cdef      ");
  ExpectCursor(4, 2);
}

// Columns 3 to 9 behind "abc" were never printed to; their colour comes from the scroll's fill,
// which must be the text's and not the console's white on blue.
TEST_F(ConsoleOutputTest, TextIsLightGreyOnBlackInAColouredConsole) {
  Start(10, 3, 0, 2);
  fake::FillScreen('.', kWhiteOnBlue);
  ConsolePrint("0123456789abc");
  ConsoleNewLine();
  // Two scrolls: the full row is now on top, "abc" below it, then the blank row.
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(fake::CellAt(x, 0).attributes, kTextAttribute) << x;
    EXPECT_EQ(fake::CellAt(x, 1).attributes, kTextAttribute) << x;
    EXPECT_EQ(fake::CellAt(x, 2).attributes, kTextAttribute) << x;
  }
  EXPECT_EQ(fake::RowText(0), "0123456789");
  EXPECT_EQ(fake::RowText(1), "abc       ");
  EXPECT_EQ(fake::RowText(2), Blank(10));

  // Rows that were never written keep the console's colours.
  Start(10, 4, 0, 1);
  fake::FillScreen('.', kWhiteOnBlue);
  ConsolePrint("ab");
  EXPECT_EQ(fake::CellAt(2, 1).attributes, kWhiteOnBlue);
  EXPECT_EQ(fake::CellAt(0, 0).attributes, kWhiteOnBlue);
  EXPECT_EQ(fake::CellAt(0, 3).attributes, kWhiteOnBlue);
  EXPECT_EQ(fake::CellAt(1, 1).attributes, kTextAttribute);
}

// A single write covers at most 255 cells, so 300 columns take one of 255 and one of 45.
TEST_F(ConsoleOutputTest, RowWiderThanASegmentIsFilledInSeveralWrites) {
  Start(300, 3, 0, 0);
  const std::string text(300, 'w');
  ConsolePrint(text);
  EXPECT_EQ(fake::RowText(0), text);
  EXPECT_EQ(fake::RowText(1), Blank(300));
  EXPECT_EQ(fake::WriteCount(), 2);
  EXPECT_EQ(fake::WidestWrite(), 255);
  ExpectCursor(0, 1);
}

// The cursor is on the last row, where a new line would scroll if the console were there. Each
// operation has to give up once the screen query fails.
TEST_F(ConsoleOutputTest, NoConsoleMeansNothingIsWritten) {
  fake::SetStandardOutputIsConsole(false);
  fake::SetCursor(3, 24);
  ConsolePrint("abc");
  ConsoleNewLine();
  ConsoleScrollUp();
  EXPECT_EQ(fake::WriteCount(), 0);
  EXPECT_EQ(fake::ScrollCount(), 0);
  EXPECT_EQ(fake::Lines(), std::vector<std::string>{});
  ExpectCursor(3, 24);
  // Queries are allowed in any number; any other call fails the test.
  for (const std::string& call : fake::Calls()) EXPECT_EQ(call, "GetConsoleScreenBufferInfo");
}

// The cursor is moved from outside between the operations, so a position remembered from the
// previous print would put "cd" in the wrong place.
TEST_F(ConsoleOutputTest, EveryOperationFollowsTheConsoleCursor) {
  ConsolePrint("ab");
  fake::SetCursor(5, 2);
  ConsolePrint("cd");
  EXPECT_EQ(fake::RowText(2).substr(5, 2), "cd");
  fake::SetCursor(70, 6);
  ConsoleNewLine();
  ExpectCursor(0, 7);
}

// Negative because 0 is a valid step: it prints an empty text.
constexpr int kNewLine = -1;

// The starting cursor must lie inside the screen, since the model indexes its cells with it
// unchecked.
struct ModelCase {
  int columns;
  int rows;
  int x;
  int y;
  std::vector<int> steps;  // text lengths to print, or kNewLine
};

// GoogleTest finds this function by its name and parameter type and uses it to describe a failing
// case; it must stay in the namespace of ModelCase.
void PrintTo(const ModelCase& c, std::ostream* out) {
  *out << c.columns << "x" << c.rows << " from (" << c.x << ", " << c.y << "), steps";
  for (int step : c.steps) *out << ' ' << (step == kNewLine ? std::string("newline") : std::to_string(step));
}

class ConsoleOutputModelTest : public ::testing::TestWithParam<ModelCase> {};

// Runs the same steps through the real operations and the model, then compares cells, cursor,
// pending scroll and the number of console calls. A real operation that draws correctly but with
// more calls than needed fails too.
TEST_P(ConsoleOutputModelTest, MatchesTheCharacterByCharacterModel) {
  const ModelCase& c = GetParam();
  fake::Reset(c.columns, c.rows);
  fake::FillScreen('.', kWhiteOnBlue);
  fake::SetCursor(c.x, c.y);
  ResetProgramState(fake::kStandardOutput);

  // The fill has to equal the one given to the fake screen above, or cells that no step touches
  // would differ.
  ConsoleModel model(c.columns, c.rows, fake::Cell{'.', kWhiteOnBlue}, c.x, c.y);
  // It is not reset between steps, so a second text goes on where the first one stopped.
  unsigned next_byte = 0;  // runs through every byte value, control bytes included
  for (int step : c.steps) {
    if (step == kNewLine) {
      ConsoleNewLine();
      model.NewLine();
      continue;
    }
    std::string text;
    for (int i = 0; i < step; ++i) text += static_cast<char>(next_byte++ % 256);
    ConsolePrint(text);
    model.Print(text);
  }

  for (int cy = 0; cy < c.rows; ++cy) {
    for (int cx = 0; cx < c.columns; ++cx) {
      const fake::Cell real = fake::CellAt(cx, cy);
      const fake::Cell& expected = model.At(cx, cy);
      // ASSERT ends the test at the first wrong cell; a 32767-column screen could otherwise report
      // thousands.
      ASSERT_TRUE(real.ch == expected.ch && real.attributes == expected.attributes)
          << "cell (" << cx << ", " << cy << ")";
    }
  }
  EXPECT_EQ(fake::Cursor().X, model.x);
  EXPECT_EQ(fake::Cursor().Y, model.y);
  EXPECT_EQ(ScrollPending, model.scroll_pending);
  EXPECT_EQ(fake::ScrollCount(), model.scrolls);
  EXPECT_EQ(fake::WriteCount(), model.writes);
  EXPECT_LE(fake::WidestWrite(), 255);
  const auto& calls = fake::Calls();
  // The model counts one query for each non-empty print or new line and one more for each scroll,
  // but no cursor move for a scroll. A new line after a full last row thus makes three queries and
  // one move.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetConsoleScreenBufferInfo"), model.screen_queries);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetConsoleCursorPosition"), model.cursor_moves);
}

// The sizes sit on the edges of the row and segment arithmetic. With 300 columns and the cursor at
// column 45, the first 255 bytes end segment and row together; 32767 is the largest 16-bit
// coordinate; on a one-row screen a scroll moves nothing.
INSTANTIATE_TEST_SUITE_P(
    ConsoleOutputGeometries, ConsoleOutputModelTest,
    ::testing::Values(ModelCase{80, 25, 0, 0, {3, kNewLine, 0, 40, kNewLine}},
                      ModelCase{80, 25, 0, 23, {84, kNewLine, 80, kNewLine, 80, 2}},
                      ModelCase{10, 4, 0, 3, {10, 2, kNewLine, 10, kNewLine, kNewLine}},
                      ModelCase{10, 4, 8, 3, {5, 0, 5, 15}},
                      ModelCase{7, 3, 0, 0, {50, kNewLine, 6, 1, 1, kNewLine}},
                      ModelCase{7, 3, 6, 1, {1, kNewLine, 7, 7, 7, 7}},
                      ModelCase{300, 3, 0, 0, {300, kNewLine, 700}},
                      ModelCase{300, 2, 45, 1, {600, kNewLine, 255, 256}},
                      ModelCase{300, 2, 0, 1, {45, 555}},
                      ModelCase{255, 2, 0, 0, {255, 255, 1, kNewLine}},
                      ModelCase{256, 2, 1, 1, {255, 256, kNewLine, 513}},
                      ModelCase{32767, 2, 32700, 0, {200, kNewLine, 70000}},
                      ModelCase{1, 1, 0, 0, {1, 1, kNewLine, 3, kNewLine}},
                      ModelCase{1, 5, 0, 2, {7, kNewLine, 1, kNewLine}},
                      ModelCase{5, 1, 2, 0, {3, 4, kNewLine, 5, 5, kNewLine, 2}},
                      ModelCase{2, 2, 1, 1, {kNewLine, 1, 1, 1, 2, kNewLine}}));

}  // namespace
