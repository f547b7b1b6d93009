// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real on the x87 unit: long double is the 80-bit format, and
// its arithmetic rounds under the process's control word (64-bit precision,
// round to nearest, exceptions masked).
// The conversions to and from 64-bit integers are the integer code of
// extended.h.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/extended.h"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit format");
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit format");

namespace {

// x86 layout: the significand in bytes 0..7, the sign and exponent in 8..9.
long double ToLongDouble(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  std::memcpy(bytes + 8, &x.sign_exponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

Extended FromLongDouble(long double value) {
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
long double LoadStored(const Extended& x) {
  long double value;
  std::memcpy(&value, &x, sizeof value);
  return value;
}

// first x *factors[0] x *factors[1] x ..., rounded at every step; both
// integers convert exactly (FILD).
long double Product(std::int64_t first, const Extended* const* factors, int count) {
  long double product = static_cast<long double>(first);
  for (int i = 0; i < count; ++i) product *= LoadStored(*factors[i]);
  return product;
}

}  // namespace

Extended ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                   const Extended* const* factors, int count) {
  return FromLongDouble(static_cast<long double>(m) * Product(first, factors, count));
}

Extended ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                 const Extended* const* factors, int count) {
  return FromLongDouble(static_cast<long double>(m) / Product(first, factors, count));
}

Extended ExtendedMultiply(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) * ToLongDouble(b));
}

Extended ExtendedDivide(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) / ToLongDouble(b));
}
