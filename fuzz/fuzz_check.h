// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// How a fuzz target reports a broken property: a message on standard error,
// then abort(), which libFuzzer records as a crash together with its input.
#ifndef VORKA_FUZZ_FUZZ_CHECK_H_
#define VORKA_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// The format takes the arguments as printf does.
template <typename... Arguments>
[[noreturn]] void FuzzFailure(const char* format, Arguments... arguments) {
  if constexpr (sizeof...(arguments) == 0) {
    std::fputs(format, stderr);
  } else {
    std::fprintf(stderr, format, arguments...);
  }
  std::fputc('\n', stderr);
  std::abort();
}

#endif  // VORKA_FUZZ_FUZZ_CHECK_H_
