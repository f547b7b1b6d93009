// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// An in-memory stand-in for the platform calls, linked into the unit tests in
// place of the real platform layer: a console screen buffer (cells,
// attributes, cursor, a count of scrolls and writes), the standard handles,
// the process services, a log of every call, and failures to inject.
#ifndef VORKA_TESTS_FAKE_WINAPI_H_
#define VORKA_TESTS_FAKE_WINAPI_H_

#include <string>
#include <vector>

#include "winapi.h"

namespace fake {

// The handles the fake hands out.
inline HANDLE const kStandardInput = reinterpret_cast<HANDLE>(0x100);
inline HANDLE const kStandardOutput = reinterpret_cast<HANDLE>(0x101);
inline HANDLE const kStandardError = reinterpret_cast<HANDLE>(0x102);
inline HANDLE const kConsoleInput = reinterpret_cast<HANDLE>(0x103);

// ExitProcess throws this instead of ending the test binary.
struct ProcessExited {
  UINT code;
};

struct Cell {
  char ch;
  WORD attributes;
};

// Forgets everything: a blank screen of the given size (blanks with
// attribute 7), cursor at (0, 0), every standard handle a console with mode
// 0x1F, no failures, an empty call log.
void Reset(int columns = 80, int rows = 25);
// Fills every cell, e.g. to see which ones the program wrote.
void FillScreen(char ch, WORD attributes);
void SetCursor(int x, int y);
COORD Cursor();
Cell CellAt(int x, int y);
// All C characters of row y.
std::string RowText(int y);
// The rows with trailing blanks cut, and trailing empty rows dropped.
std::vector<std::string> Lines();
int ScrollCount();
int WriteCount();
// The widest single WriteConsoleOutputA, in cells.
int WidestWrite();
// Screen-buffer requests that reached past the buffer: write and scroll
// regions not wholly inside it (or wider than the cells handed over) and
// cursor positions outside it. The fake clips or refuses them, as a console does,
// so only this count tells that they were made.
int OutOfBufferRequests();

// Which standard handles are consoles; console calls on other handles fail.
void SetStandardOutputIsConsole(bool is_console);
void SetStandardErrorIsConsole(bool is_console);
void SetStandardInputIsConsole(bool is_console);
// The mode last set on a handle (initially 0x1F on consoles, 0 otherwise).
DWORD ModeOf(HANDLE handle);
// The handle a screen-buffer call was last made on (nullptr if none).
HANDLE LastScreenHandle();

void SetCommandLine(const std::string& command_line);
void FailTlsAlloc(bool fail);
void FailGlobalAlloc(bool fail);
// Whether every opened handle, slot and block has been given back.
bool AllReleased();

// The installed console control handler, or nullptr.
PHANDLER_ROUTINE ControlHandler();

// Names of the platform calls in the order they were made.
const std::vector<std::string>& Calls();
void ClearCalls();

}  // namespace fake

#endif  // VORKA_TESTS_FAKE_WINAPI_H_
