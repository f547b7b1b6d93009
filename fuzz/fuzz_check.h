// How a fuzz target reports a broken property: a message on standard error,
// then abort(), which libFuzzer records as a crash together with its input.
#ifndef VORKA_FUZZ_FUZZ_CHECK_H_
#define VORKA_FUZZ_FUZZ_CHECK_H_

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline __attribute__((format(printf, 1, 2))) void FuzzFailure(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
  std::abort();
}

#endif  // VORKA_FUZZ_FUZZ_CHECK_H_
