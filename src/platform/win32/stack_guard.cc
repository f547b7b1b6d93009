// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The stack canaries' value and what a changed canary does (stack_guard.h).
#include "stack_guard.h"

// The real API, not the stand-in that the unit tests build against: the
// tests link this file too, as the code they test carries the canaries.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" {

std::uintptr_t __stack_chk_guard = kUnseededStackGuard;  // NOLINT(bugprone-reserved-identifier)

// A function found its canary changed: its frame was overwritten, and
// nothing of the process can be trusted to run on. It ends at once with
// the status Windows gives a stack buffer overrun, as its own checks do.
[[noreturn]] void __stack_chk_fail() {  // NOLINT(bugprone-reserved-identifier)
  TerminateProcess(GetCurrentProcess(), 0xC0000409u);  // STATUS_STACK_BUFFER_OVERRUN
  __builtin_trap();
}

}  // extern "C"

namespace {

// Spreads every bit of the input over all 64 bits of the result.
std::uint64_t Mix(std::uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

}  // namespace

// Not protected itself: it changes the value its own check would compare.
__attribute__((no_stack_protector)) void SeedStackGuard() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  std::uint64_t seed = Mix(static_cast<std::uint64_t>(counter.QuadPart));
  seed = Mix(seed ^ ((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime));
  seed = Mix(seed ^ ((static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId()));
  // Where the system put the stack and the program, random with ASLR.
  seed = Mix(seed ^ reinterpret_cast<std::uintptr_t>(&counter));
  seed = Mix(seed ^ reinterpret_cast<std::uintptr_t>(&SeedStackGuard));
  auto guard = static_cast<std::uintptr_t>(seed ^ (seed >> 32));
  if (guard == kUnseededStackGuard) guard = ~guard;
  __stack_chk_guard = guard;
}
