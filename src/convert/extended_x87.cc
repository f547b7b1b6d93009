// The extended real on the x87 unit: long double is the 80-bit format, and
// its arithmetic rounds under the process's control word (64-bit precision,
// round to nearest, exceptions masked).
#include <cfloat>
#include <cmath>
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

}  // namespace

Extended ExtendedFromInt64(std::int64_t n) {
  return FromLongDouble(static_cast<long double>(n));
}

Extended ExtendedMultiply(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) * ToLongDouble(b));
}

Extended ExtendedDivide(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) / ToLongDouble(b));
}

std::int64_t ExtendedToInt64(Extended x) {
  // rint rounds in the current mode, round to nearest with ties to even.
  const long double rounded = std::rint(ToLongDouble(x));
  // -2^63 and 2^63 are exact; NaN fails both comparisons.
  if (!(rounded >= -0x1p63L && rounded < 0x1p63L)) return INT64_MIN;
  return static_cast<std::int64_t>(rounded);
}
