// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// VORKA.exe's entry (src/platform/win32/main_win32.cc) with this in place of
// the program's start-up: it prints the value the entry gave the stack
// canaries and the value they hold unseeded, as "GUARD UNSEEDED" in hex,
// and ends with status 0.
#include <cstddef>
#include <cstdint>

#include "console/startup.h"
#include "stack_guard.h"

namespace {

char* Hex(std::uintptr_t value, char* at) {
  for (int shift = static_cast<int>(sizeof value) * 8 - 4; shift >= 0; shift -= 4) {
    *at++ = "0123456789abcdef"[(value >> shift) & 0xFu];
  }
  return at;
}

}  // namespace

void ProcessEntry() {
  char line[2 * (2 * sizeof(std::uintptr_t) + 1)];
  char* at = Hex(__stack_chk_guard, line);
  *at++ = ' ';
  at = Hex(kUnseededStackGuard, at);
  *at++ = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(at - line), &written, nullptr);
  ExitProcess(0);
}
