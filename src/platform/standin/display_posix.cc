// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The display on POSIX: standard output or error when it is a terminal,
// drawn on by bytes (terminal_display.cc). One TIOCGWINSZ tells both
// whether it is one and its size: it fails on anything but a terminal.
#include <sys/ioctl.h>

#include "display.h"
#include "terminal_display.h"

bool AskDisplay(int fd, DisplaySize* size) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0) return false;
  size->columns = window.ws_col;
  size->rows = window.ws_row;
  return true;
}

int BeginDrawing(int fd, DisplaySize size) { return TerminalBeginDrawing(fd, size); }

void DrawCells(int x, int y, const CHAR_INFO* cells, int count) {
  TerminalDrawCells(x, y, cells, count);
}

void ScrollUp(WORD fill_attribute) { TerminalScrollUp(fill_attribute); }

bool EndDrawing(int cursor_x, int cursor_y) { return TerminalEndDrawing(cursor_x, cursor_y); }

// A POSIX status carries the low 8 bits.
int HostExitStatus(UINT exit_code) { return static_cast<int>(exit_code & 0xFFu); }
