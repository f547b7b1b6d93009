// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The value of the stack canaries of VORKA.exe. The compiler puts it
// between the locals and the return address of every function with an
// array or a local whose address is taken, and checks it on return
// (-fstack-protector-strong): an overflow of the locals that reaches the
// return address changes it, and the process ends before the return.
//
// The C runtime's start-up would set the value (libssp's constructor); the
// program enters at its own entry without that start-up, so the entry
// seeds it, before any protected function runs, the way the C runtime of
// Windows does where the loader has not: from the clocks, the process's
// and thread's numbers, and the addresses at which the system loaded the
// program and its stack (random from run to run). Until then it holds
// kUnseededStackGuard.
#ifndef VORKA_PLATFORM_WIN32_STACK_GUARD_H_
#define VORKA_PLATFORM_WIN32_STACK_GUARD_H_

#include <cstdint>

constexpr std::uintptr_t kUnseededStackGuard = static_cast<std::uintptr_t>(0x2B992DDFA232BB40u);

extern "C" std::uintptr_t __stack_chk_guard;  // NOLINT(bugprone-reserved-identifier): the compiler's name

// Gives the canaries their value for this process; called first thing by
// the entry, which must not itself be protected.
void SeedStackGuard();

#endif  // VORKA_PLATFORM_WIN32_STACK_GUARD_H_
