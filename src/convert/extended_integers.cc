// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The conversions between 64-bit integers and extended reals: integer code,
// the same whichever arithmetic the program uses, giving the bits of the x87
// unit's FILD and FISTP.
#include <bit>
#include <cstdint>

#include "convert/extended.h"

Extended ExtendedFromInt64(std::int64_t n) {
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

std::int64_t ExtendedToInt64(Extended x) {
  const unsigned biased = x.sign_exponent & 0x7FFFu;
  // Normal numbers from 1/2 up to below 2^63 (biased exponents 0x3FFE to
  // 0x403D): the significand has `place` integer bits, 0 to 63.
  const unsigned place = biased - (kExtendedBias - 1);
  if (place < 64 && (x.significand & kExtendedIntegerBit) != 0) {
    std::uint64_t magnitude = (x.significand >> 1) >> (63 - place);
    // The fraction left-aligned: a half is the top bit alone.
    const std::uint64_t fraction = x.significand << place;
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
  // What the unit's store to a 64-bit integer rejects as invalid: unnormals
  // (an exponent without the integer bit, pseudo-zeros and pseudo-infinities
  // included), and infinities, NaNs and everything from 2^63 up. Below 1/2
  // (zeros, denormals and pseudo-denormals too) rounds to 0.
  if (biased != 0 && (x.significand & kExtendedIntegerBit) == 0) return INT64_MIN;
  return biased < kExtendedBias - 1 ? 0 : INT64_MIN;
}
