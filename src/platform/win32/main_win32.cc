// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The Windows entry. The process starts here, not in the C runtime's
// start-up, which the program has no use for: it keeps no object that needs
// constructing (every global is constant-initialised), reads no arguments
// or environment through the runtime, and its own start-up loads the
// floating-point control word before any arithmetic. The entry seeds the
// stack canaries, which that start-up would have seeded (stack_guard.h);
// the program's start-up takes over at once and ends the process itself.
#include "console/startup.h"
#include "stack_guard.h"

// mainCRTStartup is the name the linker enters a console program by; the
// build links no start files, so this is that entry. The system calls it
// with the stack aligned to 4 bytes only; the compiler aligns it for the code
// below. It never returns, so it keeps no canary of its own: none is
// checked against the value it sets.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer, no_stack_protector)) void
mainCRTStartup() {
  SeedStackGuard();
  ProcessEntry();
}
