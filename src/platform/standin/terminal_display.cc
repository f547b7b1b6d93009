// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "terminal_display.h"

#include "terminal_bytes.h"
#include "terminal_output.h"

namespace {

// The terminal drawn on, and where its own cursor is.
struct Terminal {
  DisplaySize size;
  TerminalCursor cursor;
};
constinit Terminal terminal;
// The bytes for it, not written yet.
constinit TerminalOutput output;

// The terminal's bytes count rows upwards from the last one.
int RowsUp(int y) { return terminal.size.rows - 1 - y; }

}  // namespace

int TerminalBeginDrawing(int fd, DisplaySize size) {
  terminal = Terminal{size, TerminalCursor{}};
  output.SetDescriptor(fd);
  return size.rows - 1;
}

void TerminalDrawCells(int x, int y, const CHAR_INFO* cells, int count) {
  AppendCellsAt(output, terminal.cursor, x, RowsUp(y), cells, count, terminal.size.columns);
}

void TerminalScrollUp(WORD fill_attribute) {
  AppendScroll(output, terminal.cursor, fill_attribute);
}

bool TerminalEndDrawing(int cursor_x, int cursor_y) {
  AppendRunEnd(output, terminal.cursor, cursor_x, RowsUp(cursor_y));
  return output.Flush();
}
