// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The bytes that draw cells, scroll and move the cursor on a terminal,
// relative to where the terminal has its cursor: ANSI escape sequences,
// line feeds and carriage returns, and the glyphs of code page 437.
#ifndef VORKA_PLATFORM_STANDIN_TERMINAL_BYTES_H_
#define VORKA_PLATFORM_STANDIN_TERMINAL_BYTES_H_

#include "terminal_output.h"
#include "winapi.h"

// Where the terminal's own cursor stands, as far as the bytes sent so far
// tell, and what the console has done that the terminal has not been shown
// yet. The terminal is never asked: the program starts on the row of the
// terminal's cursor, which is taken as column 0 of the last row of the
// screen, and every move from there is relative. Rows count upwards from
// that last row.
//
// Cursor motion is carried out late, when glyphs are drawn and when the run
// ends, so that the bytes can be ordered for shells in editor buffers too: a
// carriage return that no line feed follows deletes the line it stands on
// there. Line feeds go out first and carriage returns after them, and text
// or a colour change never stands on a line that a lone carriage return
// then ends.
struct TerminalCursor {
  int x = 0;
  int rows_up = 0;
  // False after a line feed: the terminal's output settings may turn it
  // into a carriage return and a line feed.
  bool column_known = true;
  // A glyph stands in the last column: the terminal holds its cursor there
  // and wraps at the next glyph, marking the row as continued. What a move
  // or a line feed does meanwhile differs between terminals, so the next
  // move along the row starts with a carriage return.
  bool wrap_pending = false;
  // The colours in force; -1 for the terminal's own.
  int attribute = -1;
  // Scrolls of the console not sent yet: line feeds from the last row, in
  // the colours of the fill.
  int owed_line_feeds = 0;
  WORD line_feed_attribute = 0;
};

// A scroll of the whole screen up by one row, brought in blank in the
// fill's colours: a line feed from the last row, sent with the next glyphs
// or at the end of the run. The terminal moves the top row to its
// scrollback and fills the new row with the background colour in force.
void AppendScroll(TerminalOutput& out, TerminalCursor& cursor, WORD fill_attribute);
// Takes the terminal's cursor to column x, rows_up rows above the last row:
// the scrolls owed, then down by line feeds or up, then a carriage return
// if the column is to be 0 or is not known, and forward to x. Nothing when
// it is already there.
void AppendMove(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up);
// Draws count cells at column x, rows_up rows above the last row, within a
// row of `columns`; the cursor goes on behind them. Each cell's byte becomes
// its code page 437 glyph, and the colours are set wherever they change.
// Cells that go on at the start of the row below a full one, with nothing
// else done in between but the scroll that makes room on the last row, are
// simply drawn: the terminal's own wrap takes them there, so that a long
// line stays one line that the terminal can reflow and copy whole.
void AppendCellsAt(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up,
                   const CHAR_INFO* cells, int count, int columns);
// The end of a run, or of what is sent for now: the cursor taken to column
// x, rows_up rows above the last row, and then the terminal's own colours
// back, behind the last carriage return.
void AppendRunEnd(TerminalOutput& out, TerminalCursor& cursor, int x, int rows_up);
// Select graphic rendition for a console attribute: the low four bits are
// the foreground colour, the next four the background colour.
void AppendAttribute(TerminalOutput& out, WORD attribute);

#endif  // VORKA_PLATFORM_STANDIN_TERMINAL_BYTES_H_
