// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The conversions between 64-bit integers and extended reals done by the
// x87 unit itself, FILD and FISTP, under the control word that the caller
// has loaded (round to nearest: platform/fpu.h's kExtendedControlWord). The
// reference for extended.h's integer code, which must give the unit's bits;
// only where the unit and GNU inline assembly are at hand.
#ifndef VORKA_TESTS_X87_INTEGER_CONVERSIONS_H_
#define VORKA_TESTS_X87_INTEGER_CONVERSIONS_H_

#include <cstdint>

#include "convert/extended.h"
#include "convert/extended_x87.h"

inline Extended X87FromInt64(std::int64_t n) {
  long double value;
  asm("fildll %1" : "=t"(value) : "m"(n));
  return x87::FromLongDouble(value);
}

// Out of the range (infinities, NaNs and unsupported encodings too) the
// store is invalid, and with the exception masked it writes INT64_MIN.
inline std::int64_t X87ToInt64(Extended x) {
  std::int64_t n;
  asm("fistpll %0" : "=m"(n) : "t"(x87::ToLongDouble(x)) : "st");
  return n;
}

#endif  // VORKA_TESTS_X87_INTEGER_CONVERSIONS_H_
