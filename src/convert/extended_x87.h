// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The arithmetic of extended.h on the x87 unit: long double is the 80-bit
// format, and its arithmetic rounds under the process's control word (64-bit
// precision, round to nearest, exceptions masked), which start-up loads
// (platform/fpu.h). extended_arithmetic.cc makes it the program's; the checks
// that compare it with the software arithmetic (extended_soft.h) call both.
// Only where the compiler's long double is the x87 format.
#ifndef VORKA_CONVERT_EXTENDED_X87_H_
#define VORKA_CONVERT_EXTENDED_X87_H_

#include <cfloat>
#include <cstring>

#include "convert/extended.h"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit format");
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit format");

namespace x87 {

// x86 layout: the significand in bytes 0..7, the sign and exponent in 8..9.
inline long double ToLongDouble(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  std::memcpy(bytes + 8, &x.sign_exponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

inline Extended FromLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof bytes);
  Extended x;
  std::memcpy(&x.significand, bytes, 8);
  std::memcpy(&x.sign_exponent, bytes + 8, 2);
  return x;
}

inline Extended Multiply(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) * ToLongDouble(b));
}

inline Extended Divide(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) / ToLongDouble(b));
}

}  // namespace x87

#endif  // VORKA_CONVERT_EXTENDED_X87_H_
