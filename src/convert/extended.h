// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The extended real of the conversion: the 80-bit format of IEEE 754
// (sign, 15-bit exponent biased by 16383, 64-bit significand with an explicit
// integer bit), kept as its two fields so that every implementation of the
// arithmetic below agrees on the representation bit for bit.
//
// Every operation rounds its result to the nearest extended real, ties to
// even, at the full 64-bit significand; nothing traps, and a result beyond
// the largest finite extended real becomes infinity. That is the x87 unit
// under the control word 0x133F, which start-up loads (platform/fpu.h).
#ifndef VORKA_CONVERT_EXTENDED_H_
#define VORKA_CONVERT_EXTENDED_H_

#include <cstdint>

struct Extended {
  std::uint64_t significand;  // bit 63 is the explicit integer bit
  std::uint16_t sign_exponent;  // bit 15 the sign, bits 0..14 the biased exponent

  friend bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint64_t kExtendedIntegerBit = std::uint64_t{1} << 63;

// Exact: every 64-bit integer fits in the 64-bit significand.
Extended ExtendedFromInt64(std::int64_t n);
// Rounds to an integer (ties to even). A result outside the signed 64-bit
// range, infinities and NaNs alike, gives INT64_MIN, as the x87 FISTP does.
std::int64_t ExtendedToInt64(Extended x);

Extended ExtendedMultiply(Extended a, Extended b);
Extended ExtendedDivide(Extended a, Extended b);

inline Extended ExtendedNegate(Extended x) {
  return Extended{x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000u)};
}

#endif  // VORKA_CONVERT_EXTENDED_H_
