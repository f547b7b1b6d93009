// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// What the parts of the POSIX platform layer share with each other and with
// the process's own entry; the program itself sees only winapi.h.
#ifndef VORKA_PLATFORM_POSIX_POSIX_LAYER_H_
#define VORKA_PLATFORM_POSIX_POSIX_LAYER_H_

#include <climits>
#include <cstdint>

#include "winapi.h"

// Handed over by main() before anything else; the command line that
// GetCommandLineA gives is built from them here. False when there is no
// memory for it.
bool RememberProcessArguments(int argc, const char* const* argv);

// Sends what the console calls have drawn and not yet written, with the
// terminal's cursor taken to the console's and the terminal's own colours
// back. ExitProcess does it; false when the terminal cannot be written to.
bool FlushConsoleOutput();

// Back to the console state of a new process: nothing learned of any
// descriptor yet, the cursors on a terminal not drawn on before, the modes
// as a console starts with them.
void ForgetConsoleState();

// A handle is a file descriptor moved clear of NULL and INVALID_HANDLE_VALUE.
inline constexpr std::uintptr_t kDescriptorHandleBase = 0x1000;

inline HANDLE HandleFromDescriptor(int fd) {
  return reinterpret_cast<HANDLE>(kDescriptorHandleBase + static_cast<std::uintptr_t>(fd));
}

// What CreateFileA gives for the console input: no descriptor, since nothing
// reads from it; below the descriptor handles, and neither NULL nor
// INVALID_HANDLE_VALUE.
inline HANDLE ConsoleInputPseudoHandle() {
  return reinterpret_cast<HANDLE>(kDescriptorHandleBase - 4);
}

// -1 for anything that is not such a handle.
inline int DescriptorFromHandle(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value < kDescriptorHandleBase || value - kDescriptorHandleBase > INT_MAX) return -1;
  return static_cast<int>(value - kDescriptorHandleBase);
}

#endif  // VORKA_PLATFORM_POSIX_POSIX_LAYER_H_
