// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Console line output: texts go straight into the console screen buffer as
// character cells, wrapping at the end of a row and scrolling at the bottom,
// never through a character stream.
#ifndef VORKA_CONSOLE_CONSOLE_H_
#define VORKA_CONSOLE_CONSOLE_H_

#include <string_view>

#include "winapi.h"

// The screen buffer every call writes to; chosen once at start-up.
extern HANDLE OutputHandle;
// Every written or blanked cell gets BackgroundColor * 16 + ForegroundColor.
extern WORD ForegroundColor;
extern WORD BackgroundColor;
// Set when a segment has filled the last row: the scroll is put off until
// more text is written or the line is ended.
extern bool ScrollPending;

// Writes the text at the cursor; every byte is one cell, control bytes included.
void ConsolePrint(std::string_view text);
// Ends the current line.
void ConsoleNewLine();
// Moves the whole screen buffer up one row; the last row becomes blank.
void ConsoleScrollUp();

#endif  // VORKA_CONSOLE_CONSOLE_H_
