// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The console calls on standard output and error, drawn on what shows the
// console there (display.h): a terminal, which the program only writes to,
// or in the WebAssembly module the screen buffer that its host shows. On a
// terminal the program never reads and never changes its settings: keys
// typed ahead stay queued for the shell, and a slow, silent or dumb
// terminal costs nothing.
//
// The program draws on standard output, or on standard error when that
// shows no console, and sets the modes of standard input and of the
// console input. What the calls need of standard output and error is
// learned from each once per run, the first time a call needs it: whether
// it shows a console and how big (on POSIX one TIOCGWINSZ). Every later
// call is answered from that. Standard input is never asked: nothing draws
// on it, and its mode is only a record. Every other handle is no console.
//
// The screen buffer has the display's size, and the cursor starts at
// column 0 of the row that the display says: on a terminal its last row,
// which is wherever the terminal's cursor stands. Standard output or error
// that shows no console is no console either: the calls fail on it and
// draw nothing.
#include "console_calls.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <strings.h>

#include "display.h"
#include "winapi.h"

namespace {

// Used when the display tells no size, as a serial line may not.
constexpr int kFallbackColumns = 80;
constexpr int kFallbackRows = 24;
constexpr int kMaxExtent = 0x7FFF;  // positions are 16-bit

constexpr WORD kReportedAttribute = 7;

// The modes are this layer's own record: the program reads no input, so
// the terminal's settings are left as the user has them. A console's input
// starts with processed, line and echo input, its output with processed
// output and wrapping.
constexpr DWORD kInitialInputMode = 0x0007;
constexpr DWORD kInitialOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// A standard handle is its descriptor moved clear of NULL and
// INVALID_HANDLE_VALUE. The console input has no descriptor, since nothing
// reads from it: a handle below those.
constexpr std::uintptr_t kStandardHandleBase = 0x1000;
constexpr std::uintptr_t kConsoleInput = kStandardHandleBase - 4;

HANDLE StandardHandle(int fd) {
  return reinterpret_cast<HANDLE>(kStandardHandleBase + static_cast<std::uintptr_t>(fd));
}

// The standard descriptor that a handle is, or -1.
int StandardDescriptor(HANDLE handle) {
  const std::uintptr_t fd = reinterpret_cast<std::uintptr_t>(handle) - kStandardHandleBase;
  return fd <= STDERR_FILENO ? static_cast<int>(fd) : -1;
}

bool IsConsoleInput(HANDLE handle) {
  return reinterpret_cast<std::uintptr_t>(handle) == kConsoleInput;
}

using Geometry = DisplaySize;

// Standard output or error as the calls see it, learned once.
struct Stream {
  bool learned;
  bool console;  // it shows a console
  Geometry geometry;
};
// Zero until learned: standard output's, then standard error's.
Stream output_streams[2];

const Stream& StreamOf(int fd) {
  Stream& stream = output_streams[fd - STDOUT_FILENO];
  if (stream.learned) return stream;
  stream = Stream{true, false, {kFallbackColumns, kFallbackRows}};
  DisplaySize size;
  stream.console = AskDisplay(fd, &size);
  if (stream.console && size.columns > 0 && size.rows > 0) {
    stream.geometry = {std::min(size.columns, kMaxExtent), std::min(size.rows, kMaxExtent)};
  }
  return stream;
}

// The run has a console when standard output or standard error shows
// one; its input is then the console's input.
bool HasConsole() { return StreamOf(STDOUT_FILENO).console || StreamOf(STDERR_FILENO).console; }

// The descriptor that a handle draws on, standard output's or error's, or
// -1.
int ScreenDescriptor(HANDLE handle) {
  const int fd = StandardDescriptor(handle);
  return (fd == STDOUT_FILENO || fd == STDERR_FILENO) && StreamOf(fd).console ? fd : -1;
}

// The console's cursor on the one descriptor drawn on.
struct Screen {
  int fd = -1;
  int cursor_x = 0;
  int cursor_y = 0;
};
constinit Screen screen;

DWORD input_mode = kInitialInputMode;
DWORD output_mode = kInitialOutputMode;

// The geometry of the descriptor to draw on; the cursor starts afresh on
// one not drawn on before.
Geometry DrawOn(int fd) {
  const Geometry geometry = StreamOf(fd).geometry;
  if (screen.fd != fd) {
    FlushConsoleOutput();
    screen = Screen{fd, 0, BeginDrawing(fd, geometry)};
  }
  return geometry;
}

// Where a mode is kept: the input record for the console's input, the
// output record for a console drawn on, nowhere for anything else.
DWORD* ModeRecord(HANDLE console) {
  if (IsConsoleInput(console)) return &input_mode;
  if (StandardDescriptor(console) == STDIN_FILENO) return HasConsole() ? &input_mode : nullptr;
  return ScreenDescriptor(console) >= 0 ? &output_mode : nullptr;
}

}  // namespace

bool FlushConsoleOutput() {
  return screen.fd < 0 || EndDrawing(screen.cursor_x, screen.cursor_y);
}

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      return StandardHandle(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
      return StandardHandle(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
      return StandardHandle(STDERR_FILENO);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

// Nothing is opened: the console input is only ever given a mode, and an
// opened terminal could take the place of a closed standard descriptor.
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  if (name == nullptr || strcasecmp(name, "CONIN$") != 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(kConsoleInput);
}

// The console input is the one handle that these calls give to be closed.
BOOL CloseHandle(HANDLE handle) { return IsConsoleInput(handle) ? TRUE : FALSE; }

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  const DWORD* const record = ModeRecord(console);
  if (record == nullptr || mode == nullptr) return FALSE;
  *mode = *record;
  return TRUE;
}

// Kept, never applied: every call draws cells rather than a stream, and the
// terminal's input settings stay the user's.
BOOL SetConsoleMode(HANDLE console, DWORD mode) {
  DWORD* const record = ModeRecord(console);
  if (record == nullptr) return FALSE;
  *record = mode;
  return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info) {
  const int fd = ScreenDescriptor(console);
  if (fd < 0 || info == nullptr) return FALSE;
  const Geometry geometry = DrawOn(fd);
  const auto columns = static_cast<SHORT>(geometry.columns);
  const auto rows = static_cast<SHORT>(geometry.rows);
  info->dwSize = {columns, rows};
  info->dwCursorPosition = {static_cast<SHORT>(screen.cursor_x), static_cast<SHORT>(screen.cursor_y)};
  info->wAttributes = kReportedAttribute;
  info->srWindow = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  info->dwMaximumWindowSize = {columns, rows};
  return TRUE;
}

// The cells go where the region says; the console's cursor does not move.
BOOL WriteConsoleOutputA(HANDLE console, const CHAR_INFO* buffer, COORD buffer_size,
                         COORD buffer_origin, SMALL_RECT* write_region) {
  const int fd = ScreenDescriptor(console);
  if (fd < 0 || buffer == nullptr || write_region == nullptr) return FALSE;
  if (buffer_origin.X < 0 || buffer_origin.Y < 0 || buffer_origin.X >= buffer_size.X ||
      buffer_origin.Y >= buffer_size.Y) {
    return FALSE;
  }
  const Geometry geometry = DrawOn(fd);
  const SMALL_RECT asked = *write_region;
  // The cells drawn lie inside the screen, the write region and the buffer.
  const int left = std::max<int>(asked.Left, 0);
  const int top = std::max<int>(asked.Top, 0);
  const int right = std::min({static_cast<int>(asked.Right), geometry.columns - 1,
                              asked.Left + (buffer_size.X - buffer_origin.X) - 1});
  const int bottom = std::min({static_cast<int>(asked.Bottom), geometry.rows - 1,
                               asked.Top + (buffer_size.Y - buffer_origin.Y) - 1});
  if (left > right || top > bottom) {
    *write_region = {asked.Left, asked.Top, static_cast<SHORT>(asked.Left - 1),
                     static_cast<SHORT>(asked.Top - 1)};
    return TRUE;
  }
  for (int row = top; row <= bottom; ++row) {
    const std::ptrdiff_t row_start =
        static_cast<std::ptrdiff_t>(buffer_origin.Y + row - asked.Top) * buffer_size.X;
    const CHAR_INFO* cells = buffer + row_start + buffer_origin.X + (left - asked.Left);
    DrawCells(left, row, cells, right - left + 1);
  }
  *write_region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                   static_cast<SHORT>(bottom)};
  return TRUE;
}

// Only the scroll of the whole screen up by one row is offered, with a
// blank fill: on a terminal a line feed on the last row, which moves the
// top row into the terminal's scrollback, where scrolling with CSI S would
// lose it in several terminals; the terminal fills the new row with the
// background colour in force, the fill's own.
BOOL ScrollConsoleScreenBufferA(HANDLE console, const SMALL_RECT* scroll_rectangle,
                                const SMALL_RECT* clip_rectangle, COORD destination_origin,
                                const CHAR_INFO* fill) {
  const int fd = ScreenDescriptor(console);
  if (fd < 0 || scroll_rectangle == nullptr || fill == nullptr) return FALSE;
  const Geometry geometry = DrawOn(fd);
  const SMALL_RECT& moved = *scroll_rectangle;
  const bool whole_screen_up_one_row =
      moved.Left == 0 && moved.Top == 1 && moved.Right == geometry.columns - 1 &&
      moved.Bottom == geometry.rows - 1 && destination_origin.X == 0 && destination_origin.Y == 0;
  const bool clip_is_whole_screen =
      clip_rectangle == nullptr ||
      (clip_rectangle->Left <= 0 && clip_rectangle->Top <= 0 &&
       clip_rectangle->Right >= geometry.columns - 1 && clip_rectangle->Bottom >= geometry.rows - 1);
  const bool blank_fill = fill->Char.AsciiChar == ' ' || fill->Char.AsciiChar == '\0';
  if (!whole_screen_up_one_row || !clip_is_whole_screen || !blank_fill) return FALSE;
  ScrollUp(static_cast<WORD>(fill->Attributes & 0xFF));
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position) {
  const int fd = ScreenDescriptor(console);
  if (fd < 0) return FALSE;
  const Geometry geometry = DrawOn(fd);
  if (position.X < 0 || position.Y < 0 || position.X >= geometry.columns ||
      position.Y >= geometry.rows) {
    return FALSE;
  }
  // The display's cursor follows when cells are drawn or the run ends.
  screen.cursor_x = position.X;
  screen.cursor_y = position.Y;
  return TRUE;
}
