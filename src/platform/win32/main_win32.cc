// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The Windows entry. The process starts here, not in the C runtime's
// start-up, which the program has no use for: it keeps no object that needs
// constructing (every global is constant-initialised), reads no arguments
// or environment through the runtime, and its own start-up loads the
// floating-point control word before any arithmetic. The program's start-up
// takes over at once and ends the process itself.
#include "console/startup.h"

// mainCRTStartup is the name the linker enters a console program by; the
// build links no start files, so this is that entry. The system calls it
// with the stack aligned to 4 bytes only; the compiler aligns it for the code
// below.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
  ProcessEntry();
}
