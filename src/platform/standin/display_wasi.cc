// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The display of the WebAssembly module, as its host tells it in the
// environment; WASI has no call that asks whether a descriptor is a
// terminal, or how big.
//
// - VORKA_CONSOLE=COLUMNSxROWS (decimal, as 80x25): the host shows the
//   module's own screen buffer of that size (screen_buffer.h), as a console
//   window: standard output and error are that console, and the host, as
//   the console's, gets the exit code with all 32 bits, as Windows gives
//   it. The web page runs the module so.
// - Else COLUMNS and LINES, both decimal: standard output is a terminal of
//   that size, drawn on by bytes (terminal_display.h), as a host on a
//   terminal runs the module (web/vorka-node.mjs); a size of 0 is one the
//   terminal does not tell, as on POSIX.
// - Without either there is no console, and the program draws nothing, as
//   on Unix without a terminal.
// Without a console shown, the host gets the low 8 bits, as a POSIX status.
#include <unistd.h>

#include <string_view>

#include "display.h"
#include "host_environment.h"
#include "screen_buffer.h"
#include "terminal_display.h"

namespace {

// Beyond the console's largest extent; more digits change nothing.
constexpr int kLargestTaken = 1 << 20;

bool host_terminal = false;
bool host_console = false;
DisplaySize host_size;

// The value of NAME=VALUE when the entry is that name's, else nullptr.
const char* ValueOf(const char* entry, std::string_view name) {
  const std::string_view text(entry);
  if (text.size() <= name.size() || text.substr(0, name.size()) != name ||
      text[name.size()] != '=') {
    return nullptr;
  }
  return entry + name.size() + 1;
}

// Decimal digits up to `end` (a byte that is no digit, or the string's
// end), at least one; *text is moved behind them.
bool ReadExtent(const char** text, char end, int* extent) {
  const char* at = *text;
  if (at == nullptr || *at == end) return false;
  int value = 0;
  for (; *at != end; ++at) {
    if (*at < '0' || *at > '9') return false;
    value = value * 10 + (*at - '0');
    if (value > kLargestTaken) value = kLargestTaken;
  }
  *extent = value;
  *text = at;
  return true;
}

// COLUMNSxROWS, each at least 1, of a screen buffer that fits.
bool ReadConsoleSize(const char* text, DisplaySize* size) {
  if (!ReadExtent(&text, 'x', &size->columns)) return false;
  ++text;
  return ReadExtent(&text, '\0', &size->rows) && ScreenBufferFits(*size);
}

}  // namespace

void RememberHostEnvironment(const char* const* environment, int count) {
  const char* columns = nullptr;
  const char* lines = nullptr;
  const char* console = nullptr;
  for (int i = 0; i < count; ++i) {
    if (environment[i] == nullptr) continue;
    if (const char* value = ValueOf(environment[i], "COLUMNS")) columns = value;
    if (const char* value = ValueOf(environment[i], "LINES")) lines = value;
    if (const char* value = ValueOf(environment[i], "VORKA_CONSOLE")) console = value;
  }
  DisplaySize size;
  host_console = console != nullptr && ReadConsoleSize(console, &size);
  host_terminal = !host_console && ReadExtent(&columns, '\0', &size.columns) &&
                  ReadExtent(&lines, '\0', &size.rows);
  host_size = host_console || host_terminal ? size : DisplaySize{};
  if (host_console) ShowScreenBuffer(host_size);
}

bool AskDisplay(int fd, DisplaySize* size) {
  const bool shown = host_console ? fd == STDOUT_FILENO || fd == STDERR_FILENO
                                  : host_terminal && fd == STDOUT_FILENO;
  if (shown) *size = host_size;
  return shown;
}

int BeginDrawing(int fd, DisplaySize size) {
  return host_console ? ScreenBufferBeginDrawing() : TerminalBeginDrawing(fd, size);
}

void DrawCells(int x, int y, const CHAR_INFO* cells, int count) {
  if (host_console) {
    ScreenBufferDrawCells(x, y, cells, count);
  } else {
    TerminalDrawCells(x, y, cells, count);
  }
}

void ScrollUp(WORD fill_attribute) {
  if (host_console) {
    ScreenBufferScrollUp(fill_attribute);
  } else {
    TerminalScrollUp(fill_attribute);
  }
}

bool EndDrawing(int cursor_x, int cursor_y) {
  return host_console ? ScreenBufferEndDrawing(cursor_x, cursor_y)
                      : TerminalEndDrawing(cursor_x, cursor_y);
}

int HostExitStatus(UINT exit_code) {
  return static_cast<int>(host_console ? exit_code : exit_code & 0xFFu);
}
