// The extended real on the x87 unit: long double is the 80-bit format, and
// its arithmetic rounds under the process's control word (64-bit precision,
// round to nearest, exceptions masked).
//
// The conversions to and from 64-bit integers work on the fields in integer
// arithmetic, by the unit's own rules: moving an 80-bit value between the
// unit and integer registers through memory stalls the processor (the
// stores cannot be forwarded to the loads), and these conversions run on
// every number read, where most numbers need no multiplication at all.
#include <bit>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/extended.h"

static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit format");
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit format");

namespace {

constexpr std::uint16_t kSignBit = 0x8000;
constexpr int kExponentMask = 0x7FFF;  // all ones: infinities and NaNs
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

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

Extended ExtendedFromInt64(std::int64_t n) {
  if (n == 0) return Extended{0, 0};
  const bool negative = n < 0;
  // Modulo 2^64, so that -2^63 has its magnitude 2^63 too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int leading_zeros = std::countl_zero(magnitude);
  return Extended{magnitude << leading_zeros,
                  static_cast<std::uint16_t>((negative ? kSignBit : 0) +
                                             (kExtendedBias + 63 - leading_zeros))};
}

Extended ExtendedMultiply(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) * ToLongDouble(b));
}

Extended ExtendedDivide(Extended a, Extended b) {
  return FromLongDouble(ToLongDouble(a) / ToLongDouble(b));
}

std::int64_t ExtendedToInt64(Extended x) {
  const int biased = x.sign_exponent & kExponentMask;
  const bool integer_bit = (x.significand & kIntegerBit) != 0;
  // What the unit's store to a 64-bit integer (FISTP) rejects as invalid:
  // infinities, NaNs, pseudo-infinities and unnormals (an exponent without
  // the integer bit, pseudo-zeros included). Then everything from 2^63 up:
  // outside the range, or -2^63 itself, the same bits.
  if (biased == kExponentMask || (biased != 0 && !integer_bit)) return INT64_MIN;
  if (biased >= kExtendedBias + 63) return INT64_MIN;
  // Below 1/2 (zeros, denormals and pseudo-denormals too) rounds to 0.
  if (biased < kExtendedBias - 1) return 0;

  // To nearest, ties to even, on 1 to 64 fraction bits.
  const int fraction_bits = kExtendedBias + 63 - biased;
  std::uint64_t magnitude = fraction_bits == 64 ? 0 : x.significand >> fraction_bits;
  // The fraction left-aligned, so that a half is the top bit alone.
  const std::uint64_t fraction = x.significand << ((64 - fraction_bits) % 64);
  const std::uint64_t half = kIntegerBit;
  if (fraction > half || (fraction == half && (magnitude & 1) != 0)) ++magnitude;
  if (magnitude == kIntegerBit) return INT64_MIN;  // 2^63: as above
  const auto value = static_cast<std::int64_t>(magnitude);
  return (x.sign_exponent & kSignBit) != 0 ? -value : value;
}
