// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The console calls for a POSIX terminal, which the program only writes to.
// It never asks the terminal anything, never reads from it and never
// changes its settings: keys typed ahead stay queued for the shell, and a
// slow, silent or dumb terminal costs nothing.
//
// The screen buffer has the terminal's size, and the cursor starts at
// column 0 of its last row: on the terminal, that is wherever its cursor
// stands. Every call is carried out relative to the terminal's cursor, which
// this layer follows through the bytes it sends. The bytes are held until
// the process ends, so that a run reaches the terminal in one write. Handles
// that are no terminal are no console: the calls fail on them and write
// nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "posix_layer.h"
#include "terminal.h"
#include "winapi.h"

namespace {

// Used when the terminal does not report its size.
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

// The console's cursor and the terminal's, for one terminal at a time.
struct Screen {
  bool known = false;
  dev_t device = 0;
  int cursor_x = 0;  // where the console's cursor is, as the calls see it
  int cursor_rows_up = 0;
  TerminalCursor terminal;  // where the terminal's own cursor is
};
Screen screen;
// The bytes for that terminal, not written yet.
TerminalOutput output(-1);

DWORD input_mode = kInitialInputMode;
DWORD output_mode = kInitialOutputMode;

// Registered console control handlers, newest last. Changed only with the
// console signals blocked, so the signal handler never sees a half change.
constexpr int kMaxControlHandlers = 8;
PHANDLER_ROUTINE control_handlers[kMaxControlHandlers];
int control_handler_count = 0;
bool control_events_ignored = false;
bool control_signals_installed = false;

constexpr int kControlSignals[] = {SIGINT, SIGQUIT, SIGHUP};

// The descriptor behind a handle when it is a terminal, otherwise -1. A
// closed descriptor is no terminal.
int TerminalDescriptor(HANDLE handle) {
  const int fd = DescriptorFromHandle(handle);
  if (fd < 0 || isatty(fd) == 0) return -1;
  return fd;
}

bool IsConsoleInput(HANDLE handle) {
  if (handle == ConsoleInputPseudoHandle()) return true;
  const int fd = DescriptorFromHandle(handle);
  if (fd == STDIN_FILENO) return true;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

dev_t DeviceOf(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

struct Geometry {
  int columns;
  int rows;
};

Geometry TerminalGeometry(int fd) {
  winsize size{};
  Geometry geometry{kFallbackColumns, kFallbackRows};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry = {std::min<int>(size.ws_col, kMaxExtent), std::min<int>(size.ws_row, kMaxExtent)};
  }
  return geometry;
}

// The size from the terminal every time, so that a resize is followed; the
// cursors carried, starting afresh on a terminal not seen before. Rows are
// counted from the bottom, so a terminal that grows or shrinks keeps the
// cursor on the row it is on.
Geometry ScreenOf(int fd) {
  const Geometry geometry = TerminalGeometry(fd);
  const dev_t device = DeviceOf(fd);
  if (!screen.known || screen.device != device) {
    FlushConsoleOutput();
    screen = Screen{};
    screen.known = true;
    screen.device = device;
    output.SetDescriptor(fd);
  }
  screen.cursor_x = std::min(screen.cursor_x, geometry.columns - 1);
  screen.cursor_rows_up = std::min(screen.cursor_rows_up, geometry.rows - 1);
  if (screen.terminal.x >= geometry.columns) {
    screen.terminal.x = geometry.columns - 1;
    screen.terminal.column_known = false;
  }
  return geometry;
}

int RowsUp(Geometry geometry, int row) { return geometry.rows - 1 - row; }

void BlockControlSignals(sigset_t* previous) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : kControlSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, previous);
}

// Does what the system would do without the program's handlers: the signal
// ends the process when this handler returns and unblocks it.
void TakeDefaultAction(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

extern "C" void OnControlSignal(int signal_number) {
  const int saved_errno = errno;
  const DWORD event = signal_number == SIGINT    ? CTRL_C_EVENT
                      : signal_number == SIGQUIT ? CTRL_BREAK_EVENT
                                                 : CTRL_CLOSE_EVENT;
  bool handled = control_events_ignored && event != CTRL_CLOSE_EVENT;
  for (int i = control_handler_count - 1; i >= 0 && !handled; --i) {
    handled = control_handlers[i](event) != FALSE;
  }
  if (!handled) TakeDefaultAction(signal_number);
  errno = saved_errno;
}

void InstallSignalHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int blocked : kControlSignals) sigaddset(&action.sa_mask, blocked);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool FlushConsoleOutput() {
  if (screen.known) {
    AppendRunEnd(output, screen.terminal, screen.cursor_x, screen.cursor_rows_up);
  }
  return output.Flush();
}

void ForgetConsoleState() {
  screen = Screen{};
  output.Discard();
  output.SetDescriptor(-1);
  input_mode = kInitialInputMode;
  output_mode = kInitialOutputMode;
}

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      return HandleFromDescriptor(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
      return HandleFromDescriptor(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
      return HandleFromDescriptor(STDERR_FILENO);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

// Nothing is opened: the console input is only ever given a mode, and an
// opened terminal could take the place of a closed standard descriptor.
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  if (name == nullptr || strcasecmp(name, "CONIN$") != 0) return INVALID_HANDLE_VALUE;
  return ConsoleInputPseudoHandle();
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  if (mode == nullptr) return FALSE;
  if (console != ConsoleInputPseudoHandle() && TerminalDescriptor(console) < 0) return FALSE;
  *mode = IsConsoleInput(console) ? input_mode : output_mode;
  return TRUE;
}

// Kept, never applied: every call draws cells rather than a stream, and the
// terminal's input settings stay the user's.
BOOL SetConsoleMode(HANDLE console, DWORD mode) {
  if (console != ConsoleInputPseudoHandle() && TerminalDescriptor(console) < 0) return FALSE;
  (IsConsoleInput(console) ? input_mode : output_mode) = mode;
  return TRUE;
}

// SIGINT is Ctrl+C, SIGQUIT the terminal's break key, SIGHUP the window
// closing. A handler answering TRUE keeps the signal from ending the process.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  sigset_t previous;
  BlockControlSignals(&previous);
  BOOL result = TRUE;
  if (handler == nullptr) {
    control_events_ignored = add != FALSE;
  } else if (add != FALSE) {
    if (control_handler_count < kMaxControlHandlers) {
      control_handlers[control_handler_count++] = handler;
    } else {
      result = FALSE;
    }
  } else {
    int i = control_handler_count - 1;
    while (i >= 0 && control_handlers[i] != handler) --i;
    if (i < 0) {
      result = FALSE;
    } else {
      std::copy(control_handlers + i + 1, control_handlers + control_handler_count,
                control_handlers + i);
      --control_handler_count;
    }
  }
  if (!control_signals_installed && result != FALSE) {
    control_signals_installed = true;
    for (const int signal_number : kControlSignals) {
      InstallSignalHandler(signal_number, OnControlSignal);
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || info == nullptr) return FALSE;
  const Geometry geometry = ScreenOf(fd);
  const auto columns = static_cast<SHORT>(geometry.columns);
  const auto rows = static_cast<SHORT>(geometry.rows);
  info->dwSize = {columns, rows};
  info->dwCursorPosition = {static_cast<SHORT>(screen.cursor_x),
                            static_cast<SHORT>(RowsUp(geometry, screen.cursor_rows_up))};
  info->wAttributes = kReportedAttribute;
  info->srWindow = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  info->dwMaximumWindowSize = {columns, rows};
  return TRUE;
}

// The cells go where the region says, reached from the terminal's cursor;
// the console's cursor does not move.
BOOL WriteConsoleOutputA(HANDLE console, const CHAR_INFO* buffer, COORD buffer_size,
                         COORD buffer_origin, SMALL_RECT* write_region) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || buffer == nullptr || write_region == nullptr) return FALSE;
  if (buffer_origin.X < 0 || buffer_origin.Y < 0 || buffer_origin.X >= buffer_size.X ||
      buffer_origin.Y >= buffer_size.Y) {
    return FALSE;
  }
  const Geometry geometry = ScreenOf(fd);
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
    AppendCellsAt(output, screen.terminal, left, RowsUp(geometry, row), cells, right - left + 1,
                  geometry.columns);
  }
  *write_region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                   static_cast<SHORT>(bottom)};
  return TRUE;
}

// Only the scroll of the whole screen up by one row is offered: a line feed
// on the last row moves the top row into the terminal's scrollback, where
// scrolling with CSI S would lose it in several terminals. The terminal
// fills the new row with the background colour in force, the fill's own.
BOOL ScrollConsoleScreenBufferA(HANDLE console, const SMALL_RECT* scroll_rectangle,
                                const SMALL_RECT* clip_rectangle, COORD destination_origin,
                                const CHAR_INFO* fill) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || scroll_rectangle == nullptr || fill == nullptr) return FALSE;
  const Geometry geometry = ScreenOf(fd);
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
  AppendScroll(output, screen.terminal, static_cast<WORD>(fill->Attributes & 0xFF));
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0) return FALSE;
  const Geometry geometry = ScreenOf(fd);
  if (position.X < 0 || position.Y < 0 || position.X >= geometry.columns ||
      position.Y >= geometry.rows) {
    return FALSE;
  }
  // The terminal's cursor follows when glyphs are drawn or the run ends.
  screen.cursor_x = position.X;
  screen.cursor_rows_up = RowsUp(geometry, position.Y);
  return TRUE;
}
