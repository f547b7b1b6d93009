// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "terminal_bytes.h"

#include "cp437.h"

namespace {

void AppendNumber(TerminalOutput& out, int number) {
  char digits[12];
  int count = 0;
  unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.Append(digits[--count]);
}

// Console colours are blue = 1, green = 2, red = 4; terminal colours number
// red = 1, green = 2, blue = 4.
int TerminalColour(int console_colour) {
  return ((console_colour & 1) << 2) | (console_colour & 2) | ((console_colour & 4) >> 2);
}

// CSI count letter: a relative move by count cells (CUU A, CUD B, CUF C).
void AppendRelativeMove(TerminalOutput& out, int count, char letter) {
  out.Append("\x1b[");
  AppendNumber(out, count);
  out.Append(letter);
}

// Line feeds above the last row: each goes down a row without scrolling.
void AppendLineFeeds(TerminalOutput& out, TerminalCursor& cursor, int count) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i) out.Append('\n');
  cursor.column_known = false;
}

// The scrolls owed, from the last row, in the fill's colours.
void SendOwedLineFeeds(TerminalOutput& out, TerminalCursor& cursor) {
  if (cursor.owed_line_feeds == 0) return;
  AppendLineFeeds(out, cursor, cursor.rows_up);
  cursor.rows_up = 0;
  if (cursor.attribute != cursor.line_feed_attribute) {
    AppendAttribute(out, cursor.line_feed_attribute);
    cursor.attribute = cursor.line_feed_attribute;
  }
  AppendLineFeeds(out, cursor, cursor.owed_line_feeds);
  cursor.owed_line_feeds = 0;
}

}  // namespace

void AppendScroll(TerminalOutput& out, TerminalCursor& cursor, WORD fill_attribute) {
  if (cursor.owed_line_feeds > 0 && cursor.line_feed_attribute != fill_attribute) {
    SendOwedLineFeeds(out, cursor);
  }
  ++cursor.owed_line_feeds;
  cursor.line_feed_attribute = fill_attribute;
}

void AppendMove(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up) {
  SendOwedLineFeeds(out, cursor);
  if (rows_up > cursor.rows_up) {
    AppendRelativeMove(out, rows_up - cursor.rows_up, 'A');
  } else {
    // Down by line feeds, which never scroll above the last row: a shell in
    // an editor's buffer starts a new line for each, where it drops moves.
    AppendLineFeeds(out, cursor, cursor.rows_up - rows_up);
  }
  cursor.rows_up = rows_up;
  const bool column_uncertain = !cursor.column_known || cursor.wrap_pending;
  if (!column_uncertain && x == cursor.x) return;
  if (column_uncertain || x < cursor.x || x == 0) {
    out.Append('\r');
    cursor.x = 0;
    cursor.column_known = true;
    cursor.wrap_pending = false;
  }
  if (x > cursor.x) AppendRelativeMove(out, x - cursor.x, 'C');
  cursor.x = x;
}

void AppendCellsAt(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up,
                   const CHAR_INFO* cells, int count, int columns) {
  if (count <= 0) return;
  const WORD first_colours = cells[0].Attributes & 0xFF;
  // The glyph that wraps scrolls on the last row, the new row taking the
  // background of the glyph's own colours: it must be the fill's.
  const bool wraps_below =
      cursor.wrap_pending && x == 0 &&
      ((cursor.owed_line_feeds == 0 && rows_up + 1 == cursor.rows_up) ||
       (cursor.owed_line_feeds == 1 && cursor.rows_up == 0 && rows_up == 0 &&
        (cursor.line_feed_attribute & 0xF0) == (first_colours & 0xF0)));
  if (wraps_below) {
    cursor.owed_line_feeds = 0;
    cursor.rows_up = rows_up;
    cursor.x = 0;
    cursor.wrap_pending = false;
    cursor.column_known = true;
  } else {
    AppendMove(out, cursor, x, rows_up);
  }
  for (int i = 0; i < count; ++i) {
    const WORD colours = cells[i].Attributes & 0xFF;
    if (colours != cursor.attribute) {
      AppendAttribute(out, colours);
      cursor.attribute = colours;
    }
    out.Append(kCp437Glyphs[static_cast<unsigned char>(cells[i].Char.AsciiChar)]);
  }
  cursor.x += count;
  if (cursor.x >= columns) {
    cursor.x = columns - 1;
    cursor.wrap_pending = true;
  }
}

void AppendRunEnd(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up) {
  AppendMove(out, cursor, x, rows_up);
  if (cursor.attribute >= 0) {
    out.Append("\x1b[0m");  // the terminal's own attributes
    cursor.attribute = -1;
  }
}

void AppendAttribute(TerminalOutput& out, WORD attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x0F;
  out.Append("\x1b[");
  AppendNumber(out, ((foreground & 8) != 0 ? 90 : 30) + TerminalColour(foreground & 7));
  out.Append(';');
  AppendNumber(out, ((background & 8) != 0 ? 100 : 40) + TerminalColour(background & 7));
  out.Append('m');
}
