// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// A terminal as the display of the console calls (display.h), on POSIX and
// under a WebAssembly host alike: the cells, scrolls and cursor become the
// bytes of terminal_bytes.h, relative to where the terminal's cursor
// stands, held until the run ends (or the calls turn to another terminal),
// so that a run reaches the terminal in one write.
#ifndef VORKA_PLATFORM_STANDIN_TERMINAL_DISPLAY_H_
#define VORKA_PLATFORM_STANDIN_TERMINAL_DISPLAY_H_

#include "display.h"
#include "winapi.h"

// As BeginDrawing and the rest of display.h, on the terminal fd. The
// console's cursor starts on the last row: on the terminal that is the row
// where its own cursor stands.
int TerminalBeginDrawing(int fd, DisplaySize size);
void TerminalDrawCells(int x, int y, const CHAR_INFO* cells, int count);
void TerminalScrollUp(WORD fill_attribute);
bool TerminalEndDrawing(int cursor_x, int cursor_y);

#endif  // VORKA_PLATFORM_STANDIN_TERMINAL_DISPLAY_H_
