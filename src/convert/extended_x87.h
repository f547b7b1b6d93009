// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The operations of extended.h on the x87 unit, under names of their own:
// long double is the 80-bit format, and its arithmetic rounds under the
// process's control word (64-bit precision, round to nearest, exceptions
// masked), which start-up loads (platform/fpu.h). extended_from_x87.cc
// makes them the program's arithmetic; the checks that compare them with
// the software arithmetic (extended_soft.h) call both directly.
//
// Inline, so that the mapping costs no call: without link-time
// optimisation (the Windows builds), a call that returns an Extended
// through memory is no tail call, and each would copy its operands once
// more. Only where the compiler's long double is the x87 format.
#ifndef VORKA_CONVERT_EXTENDED_X87_H_
#define VORKA_CONVERT_EXTENDED_X87_H_

#include <cfloat>
#include <cstddef>
#include <cstdint>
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

// An extended real that rests in memory (a table entry) straight into the
// unit: the struct begins with the x86 layout (ten bytes; a long double adds
// padding up to 12 or 16), so copying a whole long double's worth of it is a
// single load (FLD), where copying ten bytes or the fields one by one goes
// through the stack and stalls.
static_assert(offsetof(Extended, sign_exponent) == 8 && sizeof(Extended) >= sizeof(long double),
              "Extended must begin with the memory layout of the x87 format");
inline long double LoadStored(const Extended& x) {
  long double value;
  std::memcpy(&value, &x, sizeof value);
  return value;
}

// first x *factors[0] x *factors[1] x ..., rounded at every step; both
// integers convert exactly (FILD).
inline long double Product(std::int64_t first, const Extended* const* factors, int count) {
  long double product = static_cast<long double>(first);
  for (int i = 0; i < count; ++i) product *= LoadStored(*factors[i]);
  return product;
}

}  // namespace x87

inline Extended X87ExtendedMultiply(Extended a, Extended b) {
  return x87::FromLongDouble(x87::ToLongDouble(a) * x87::ToLongDouble(b));
}

inline Extended X87ExtendedDivide(Extended a, Extended b) {
  return x87::FromLongDouble(x87::ToLongDouble(a) / x87::ToLongDouble(b));
}

inline Extended X87ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                             const Extended* const* factors, int count) {
  return x87::FromLongDouble(static_cast<long double>(m) * x87::Product(first, factors, count));
}

inline Extended X87ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                           const Extended* const* factors, int count) {
  return x87::FromLongDouble(static_cast<long double>(m) / x87::Product(first, factors, count));
}

#endif  // VORKA_CONVERT_EXTENDED_X87_H_
