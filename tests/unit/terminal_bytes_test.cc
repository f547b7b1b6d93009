// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The bytes that draw cells and move the cursor, read from what the output
// holds: nothing here fills it, so it is given no descriptor.
#include "terminal_bytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cp437.h"

namespace {

// ---------------------------------------------------------------- drawing

struct AttributeCase {
  WORD attribute;
  const char* sequence;
};

TEST(AppendAttribute, MapsConsoleColoursToTerminalColours) {
  const AttributeCase cases[] = {
      {0x07, "\x1b[37;40m"},   // light grey on black, the program's colours
      {0x0F, "\x1b[97;40m"},   // white
      {0x1F, "\x1b[97;44m"},   // white on blue
      {0x0C, "\x1b[91;40m"},   // light red: console red is bit 2, terminal red 1
      {0x21, "\x1b[34;42m"},   // blue on green
      {0x4E, "\x1b[93;41m"},   // yellow on red
      {0x70, "\x1b[30;47m"},   // black on light grey
      {0x9B, "\x1b[96;104m"},  // light cyan on light blue
      {0x56, "\x1b[33;45m"},   // brown on magenta
      {0x8007, "\x1b[37;40m"},  // attribute bits beyond the colours are not drawn
  };
  for (const AttributeCase& c : cases) {
    TerminalOutput out;
    AppendAttribute(out, c.attribute);
    EXPECT_EQ(out.Held(), c.sequence) << "attribute " << std::hex << c.attribute;
  }
}

std::vector<CHAR_INFO> Cells(std::string_view text, WORD attribute) {
  std::vector<CHAR_INFO> cells(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[i].Char.UnicodeChar = 0;
    cells[i].Char.AsciiChar = text[i];
    cells[i].Attributes = attribute;
  }
  return cells;
}

// Each case moves a cursor that starts at `from` and compares the bytes and
// where the cursor is taken to be afterwards.
struct MoveCase {
  const char* name;
  TerminalCursor from;
  int x;
  int rows_up;
  const char* bytes;
};

class AppendMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(AppendMoveTest, MovesRelativeToTheTerminalsCursor) {
  const MoveCase& c = GetParam();
  TerminalCursor cursor = c.from;
  TerminalOutput out;
  AppendMove(out, cursor, c.x, c.rows_up);
  EXPECT_EQ(out.Held(), c.bytes);
  EXPECT_EQ(cursor.x, c.x);
  EXPECT_EQ(cursor.rows_up, c.rows_up);
  EXPECT_TRUE(cursor.column_known);
  EXPECT_FALSE(cursor.wrap_pending);
  EXPECT_EQ(cursor.owed_line_feeds, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AppendMoveTest,
    testing::Values(
        // Where the program starts is column 0, even behind text on the row.
        MoveCase{"AlreadyThere", {}, 0, 0, ""},
        MoveCase{"AlreadyThereMidRow", {.x = 7}, 7, 0, ""},
        MoveCase{"ForwardOnly", {.x = 3}, 10, 0, "\x1b[7C"},
        MoveCase{"ToColumnZero", {.x = 12}, 0, 0, "\r"},
        MoveCase{"BackwardFromTheStart", {.x = 12}, 4, 0, "\r\x1b[4C"},
        // Behind a full row or a line feed the column is not known: a
        // carriage return first, even to the column the cursor is taken to
        // be in.
        MoveCase{"BehindAFullRow", {.x = 79, .wrap_pending = true}, 0, 0, "\r"},
        MoveCase{"SameColumnBehindAFullRow", {.x = 79, .wrap_pending = true}, 79, 0,
                 "\r\x1b[79C"},
        MoveCase{"SameColumnBehindALineFeed", {.x = 4, .column_known = false}, 4, 0,
                 "\r\x1b[4C"},
        MoveCase{"UpARow", {.x = 5}, 5, 1, "\x1b[1A"},
        // Down by line feeds, the carriage return behind them.
        MoveCase{"DownRowsThenBack", {.x = 5, .rows_up = 3}, 2, 0, "\n\n\n\r\x1b[2C"},
        // Scrolls owed go out first, from the last row, in the fill's
        // colours; the carriage return comes after every line feed.
        MoveCase{"OwedScrollsThenTheStartOfTheRow",
                 {.x = 9, .wrap_pending = true, .attribute = 7, .owed_line_feeds = 2,
                  .line_feed_attribute = 7},
                 0, 0, "\n\n\r"},
        MoveCase{"OwedScrollInTheFillsColours",
                 {.x = 4, .rows_up = 2, .owed_line_feeds = 1, .line_feed_attribute = 7}, 0, 0,
                 "\n\n\x1b[37;40m\n\r"}),
    [](const testing::TestParamInfo<MoveCase>& param_info) { return param_info.param.name; });

TEST(AppendCellsAt, DrawsAtTheCursorSettingColoursOnlyWhereTheyChange) {
  auto cells = Cells("abcd", 7);
  cells[1].Attributes = 0x1F;
  cells[2].Attributes = 0x1F;
  TerminalCursor cursor{.x = 2};
  TerminalOutput out;
  AppendCellsAt(out, cursor, 2, 0, cells.data(), 4, 10);
  AppendCellsAt(out, cursor, 6, 0, cells.data() + 3, 1, 10);
  EXPECT_EQ(out.Held(), "\x1b[37;40ma\x1b[97;44mbc\x1b[37;40mdd");
  EXPECT_EQ(cursor.x, 7);
  EXPECT_FALSE(cursor.wrap_pending);
}

// A row of 10 columns, filled to its end by "0123456789"; then "ab" is drawn
// at the start of a row, after whatever the case does in between.
struct WrapCase {
  const char* name;
  int rows_up_filled;
  int scrolls;  // of the console, between the two
  WORD scroll_fill;
  int x;
  int rows_up;
  const char* bytes_after_the_row;
};

class SoftWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(SoftWrapTest, LetsTheTerminalWrapOnlyIntoTheRowBelow) {
  const WrapCase& c = GetParam();
  const auto row = Cells("0123456789", 7);
  const auto more = Cells("ab", 7);
  TerminalCursor cursor{.rows_up = c.rows_up_filled};
  TerminalOutput out;
  AppendCellsAt(out, cursor, 0, c.rows_up_filled, row.data(), 10, 10);
  EXPECT_TRUE(cursor.wrap_pending);
  const std::size_t drawn = out.Held().size();
  for (int i = 0; i < c.scrolls; ++i) AppendScroll(out, cursor, c.scroll_fill);
  AppendCellsAt(out, cursor, c.x, c.rows_up, more.data(), 2, 10);
  EXPECT_EQ(out.Held().substr(drawn), c.bytes_after_the_row);
  EXPECT_EQ(cursor.x, c.x + 2);
  EXPECT_EQ(cursor.rows_up, c.rows_up);
}

INSTANTIATE_TEST_SUITE_P(
    Wraps, SoftWrapTest,
    testing::Values(
        WrapCase{"IntoTheRowBelow", 3, 0, 7, 0, 2, "ab"},
        WrapCase{"OnTheLastRowAfterItsScroll", 0, 1, 7, 0, 0, "ab"},
        // Not a continuation of the row: moved there.
        WrapCase{"TwoRowsBelow", 3, 0, 7, 0, 1, "\n\n\rab"},
        WrapCase{"OnTheLastRowAfterTwoScrolls", 0, 2, 7, 0, 0, "\n\n\rab"},
        WrapCase{"OnTheLastRowWithoutAScroll", 0, 0, 7, 0, 0, "\rab"},
        WrapCase{"NotAtColumnZero", 3, 0, 7, 1, 2, "\n\r\x1b[1Cab"},
        // The wrap would bring the new row in with the glyph's background.
        WrapCase{"ScrollFillOfAnotherBackground", 0, 1, 0x17, 0, 0,
                 "\x1b[37;44m\n\r\x1b[37;40mab"}),
    [](const testing::TestParamInfo<WrapCase>& param_info) { return param_info.param.name; });

TEST(AppendCellsAt, ControlBytesAreDrawnNeverObeyed) {
  const std::string text = std::string("x\r\n\t\x1b\b\a", 7) + std::string(1, '\0') + "\x7f\x9b";
  const auto cells = Cells(text, 7);
  TerminalCursor cursor;
  TerminalOutput out;
  AppendCellsAt(out, cursor, 0, 0, cells.data(), static_cast<int>(cells.size()), 80);
  const std::string_view prefix = "\x1b[37;40m";
  ASSERT_EQ(out.Held().substr(0, prefix.size()), prefix);
  const std::string_view drawn = out.Held().substr(prefix.size());
  EXPECT_EQ(drawn, "x\u266a\u25d9\u25cb\u2190\u25d8\u2022 \u2302\u00a2");
  for (const char c : drawn) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int{byte} << " sent";
  }
}

// Each scroll's line feed goes out in its own fill's colours: owed ones of
// one fill wait together, and a fill of other colours sends them first.
TEST(AppendScroll, EachLineFeedInItsFillsColours) {
  struct Case {
    std::vector<WORD> fills;
    const char* bytes;
  };
  const Case cases[] = {
      {{7, 7}, "\x1b[37;40m\n\n\r\x1b[0m"},
      {{7, 0x17}, "\x1b[37;40m\n\x1b[37;44m\n\r\x1b[0m"},
      {{0x17, 0x17, 7}, "\x1b[37;44m\n\n\x1b[37;40m\n\r\x1b[0m"},
  };
  for (const Case& c : cases) {
    TerminalCursor cursor;
    TerminalOutput out;
    for (const WORD fill : c.fills) AppendScroll(out, cursor, fill);
    AppendRunEnd(out, cursor, 0, 0);
    EXPECT_EQ(out.Held(), c.bytes) << c.fills.size() << " scrolls, the last in " << c.fills.back();
  }
}

// The run's end: the cursor where the console has it, and the terminal's
// own colours back behind the last carriage return, where no lone carriage
// return can take them away.
TEST(AppendRunEnd, ResetsTheColoursBehindTheLastCarriageReturn) {
  const auto cells = Cells("xyz", 7);
  TerminalCursor cursor;
  TerminalOutput out;
  AppendCellsAt(out, cursor, 0, 0, cells.data(), 3, 80);
  AppendScroll(out, cursor, 7);
  AppendRunEnd(out, cursor, 0, 0);
  EXPECT_EQ(out.Held(), "\x1b[37;40mxyz\n\r\x1b[0m");
  EXPECT_EQ(cursor.attribute, -1);
  AppendRunEnd(out, cursor, 0, 0);
  EXPECT_EQ(out.Held(), "\x1b[37;40mxyz\n\r\x1b[0m") << "nothing more to send";
}

}  // namespace
