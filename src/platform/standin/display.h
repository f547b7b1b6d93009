// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What shows the console that the console calls (console_calls.cc) draw
// on, as each system has it: on POSIX the terminal on standard output or
// error, asked by one ioctl (display_posix.cc); in the WebAssembly module
// the terminal that the host names, or the module's own screen buffer that
// the host shows (display_wasi.cc). A terminal is drawn on by bytes
// (terminal_display.cc), a screen buffer by its cells (screen_buffer.cc).
#ifndef VORKA_PLATFORM_STANDIN_DISPLAY_H_
#define VORKA_PLATFORM_STANDIN_DISPLAY_H_

#include "winapi.h"

struct DisplaySize {
  int columns = 0;
  int rows = 0;
};

// Whether fd, standard output or error, shows a console; its size when it
// tells one, 0 for a size it does not tell. Asked once per descriptor and
// run.
bool AskDisplay(int fd, DisplaySize* size);

// From now on the calls draw on fd, which shows a console of that size
// (each extent at least 1). Gives the row on which the console's cursor
// starts, at column 0. Whatever was drawn on another descriptor has been
// ended first.
int BeginDrawing(int fd, DisplaySize size);
// Cells at column x of row y, all inside the row; the cursor stays.
void DrawCells(int x, int y, const CHAR_INFO* cells, int count);
// The whole screen up by one row; the new last row blank in the fill's
// colours.
void ScrollUp(WORD fill_attribute);
// What has been drawn is shown, with the cursor at (x, y): at the end of
// the run, or before the calls draw on another descriptor. False when the
// display cannot be reached.
bool EndDrawing(int cursor_x, int cursor_y);

// The status the host gets for the program's exit code.
int HostExitStatus(UINT exit_code);

#endif  // VORKA_PLATFORM_STANDIN_DISPLAY_H_
