// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real of the conversion: the 80-bit format of IEEE 754
// (sign, 15-bit exponent biased by 16383, 64-bit significand with an explicit
// integer bit), kept as its two fields so that every implementation of the
// arithmetic below agrees on the representation bit for bit.
//
// Every operation rounds its result to the nearest extended real, ties to
// even, at the full 64-bit significand; nothing traps, and a result beyond
// the largest finite extended real becomes infinity.
#ifndef VORKA_CONVERT_EXTENDED_H_
#define VORKA_CONVERT_EXTENDED_H_

#include <bit>
#include <cstdint>

struct Extended {
  std::uint64_t significand;  // bit 63 is the explicit integer bit
  std::uint16_t sign_exponent;  // bit 15 the sign, bits 0..14 the biased exponent

  friend bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint64_t kExtendedIntegerBit = std::uint64_t{1} << 63;

// The exact extended real of a 64-bit integer (every int64 fits in 64 bits).
// The conversions to and from 64-bit integers are integer code, the same
// for every implementation of the arithmetic, and inline: they run on every
// number read, and moving an 80-bit value between the x87 unit and integer
// registers goes through memory and stalls.
inline Extended ExtendedFromInt64(std::int64_t n) {
  if (n == 0) return Extended{0, 0};
  const bool negative = n < 0;
  // Modulo 2^64, so that -2^63 has its magnitude 2^63 too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int leading_zeros = std::countl_zero(magnitude);
  return Extended{magnitude << leading_zeros,
                  static_cast<std::uint16_t>((negative ? 0x8000u : 0u) +
                                             (kExtendedBias + 63 - leading_zeros))};
}
Extended ExtendedMultiply(Extended a, Extended b);
Extended ExtendedDivide(Extended a, Extended b);
inline Extended ExtendedNegate(Extended x) {
  return Extended{x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000u)};
}
// Scaling an integer by a product in one call: p = first x *factors[0] x
// *factors[1] x ..., each product rounded in that order, then m x p or m / p,
// rounded once more. The bits are those of the same chain of
// ExtendedFromInt64, ExtendedMultiply and ExtendedDivide; one call lets the
// x87 unit keep the running value in a register, where each separate step
// would pass it through memory (a stall of its own on every step).
Extended ExtendedMultiplyByProduct(std::int64_t m, std::int64_t first,
                                   const Extended* const* factors, int count);
Extended ExtendedDivideByProduct(std::int64_t m, std::int64_t first,
                                 const Extended* const* factors, int count);
// Rounds to an integer (ties to even). A result outside the signed 64-bit
// range, infinities and NaNs alike, gives INT64_MIN, as the x87 FISTP does.
inline std::int64_t ExtendedToInt64(Extended x) {
  const unsigned biased = x.sign_exponent & 0x7FFFu;
  // Normal numbers from 1/2 up to below 2^63 (biased exponents 0x3FFE to
  // 0x403D): the significand has `place` integer bits, 0 to 63.
  const unsigned place = biased - (kExtendedBias - 1);
  if (place < 64 && (x.significand & kExtendedIntegerBit) != 0) {
    std::uint64_t magnitude = (x.significand >> 1) >> (63 - place);
    // The fraction left-aligned: a half is the top bit alone.
    const std::uint64_t fraction = x.significand << place;
    // Integers, the usual case, need no rounding, and below 2^63 they stay.
    if (fraction != 0) {
      // To nearest, ties to even.
      const std::uint64_t above_half = fraction > kExtendedIntegerBit ? 1 : 0;
      const std::uint64_t half = fraction == kExtendedIntegerBit ? 1 : 0;
      magnitude += above_half | (half & magnitude);
      // Rounding up may reach 2^63, out of the range; -2^63 is in it, and
      // its bits are those of INT64_MIN too.
      if (magnitude >= kExtendedIntegerBit) return INT64_MIN;
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return (x.sign_exponent & 0x8000u) != 0 ? -value : value;
  }
  // What the unit's store to a 64-bit integer (FISTP) rejects as invalid:
  // unnormals (an exponent without the integer bit, pseudo-zeros and
  // pseudo-infinities included), and infinities, NaNs and everything from
  // 2^63 up. Below 1/2 (zeros, denormals and pseudo-denormals too) rounds to 0.
  if (biased != 0 && (x.significand & kExtendedIntegerBit) == 0) return INT64_MIN;
  return biased < kExtendedBias - 1 ? 0 : INT64_MIN;
}

#endif  // VORKA_CONVERT_EXTENDED_H_
