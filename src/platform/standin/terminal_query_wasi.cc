// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The terminal as a WebAssembly host tells it. WASI has no call that asks
// whether a descriptor is a terminal, or how big: the host that runs the
// module on one sets COLUMNS and LINES in its environment, and they stand
// for standard output. Without both, as decimal numbers, there is no
// terminal, and the program draws nothing, as on Unix without one.
#include <unistd.h>

#include <string_view>

#include "terminal_query.h"
#include "host_environment.h"

namespace {

// Beyond the console's largest extent; more digits change nothing.
constexpr int kLargestTaken = 1 << 20;

bool host_terminal = false;
TerminalSize host_size;

// The value of NAME=VALUE when the entry is that name's, else nullptr.
const char* ValueOf(const char* entry, std::string_view name) {
  const std::string_view text(entry);
  if (text.size() <= name.size() || text.substr(0, name.size()) != name ||
      text[name.size()] != '=') {
    return nullptr;
  }
  return entry + name.size() + 1;
}

// Decimal digits and nothing else, as a host writes a size.
bool ReadExtent(const char* text, int* extent) {
  if (text == nullptr || *text == '\0') return false;
  int value = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
    if (value > kLargestTaken) value = kLargestTaken;
  }
  *extent = value;
  return true;
}

}  // namespace

void RememberHostEnvironment(const char* const* environment, int count) {
  const char* columns = nullptr;
  const char* lines = nullptr;
  for (int i = 0; i < count; ++i) {
    if (environment[i] == nullptr) continue;
    if (const char* value = ValueOf(environment[i], "COLUMNS")) columns = value;
    if (const char* value = ValueOf(environment[i], "LINES")) lines = value;
  }
  TerminalSize size;
  host_terminal = ReadExtent(columns, &size.columns) && ReadExtent(lines, &size.rows);
  host_size = host_terminal ? size : TerminalSize{};
}

// A size of 0 is one the terminal does not tell, as on POSIX.
bool AskTerminal(int fd, TerminalSize* size) {
  if (fd != STDOUT_FILENO || !host_terminal) return false;
  *size = host_size;
  return true;
}
