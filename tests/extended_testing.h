// Test helpers for extended reals: building them from long double (x86
// layout), the correctly rounded value of a decimal string, and printing.
#ifndef VORKA_TESTS_EXTENDED_TESTING_H_
#define VORKA_TESTS_EXTENDED_TESTING_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "convert/extended.h"

inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint16_t kSignBit = 0x8000;

// The bytes of an x86 long double: significand in 0..7, sign and exponent in 8..9.
inline Extended FromLongDouble(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  Extended x;
  std::memcpy(&x.significand, bytes, 8);
  std::memcpy(&x.sign_exponent, bytes + 8, 2);
  return x;
}

// An extended real from its significand and unbiased exponent.
inline Extended Biased(std::uint64_t significand, int exponent, bool negative = false) {
  return Extended{significand, static_cast<std::uint16_t>((negative ? kSignBit : 0) +
                                                          exponent + kExtendedBias)};
}

// glibc's strtold rounds correctly to the 64-bit significand, ties to even.
inline Extended Nearest(const std::string& decimal) {
  return FromLongDouble(std::strtold(decimal.c_str(), nullptr));
}

inline void PrintTo(const Extended& x, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "{0x%016llX, 0x%04X}",
                static_cast<unsigned long long>(x.significand), x.sign_exponent);
  *out << text;
}

#endif  // VORKA_TESTS_EXTENDED_TESTING_H_
