// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Writing a Value: its 32-bit pattern as unsigned binary, octal or
// hexadecimal digits, or its signed decimal form behind a sign column.
#include <cstdint>

#include "convert/convert.h"

namespace {

// Digits of the pattern, bits_per_digit at a time from the low end, without
// leading zeros. Octal's top digit thereby holds bits 31 and 30 alone.
ShortText PatternDigits(std::int32_t v, unsigned bits_per_digit) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::uint32_t pattern = static_cast<std::uint32_t>(v);
  const std::uint32_t mask = (1u << bits_per_digit) - 1;
  ShortText text;
  do {
    text.Prepend(kDigits[pattern & mask]);
    pattern >>= bits_per_digit;
  } while (pattern != 0);
  return text;
}

}  // namespace

ShortText BinaryText(std::int32_t v) { return PatternDigits(v, 1); }
ShortText OctalText(std::int32_t v) { return PatternDigits(v, 3); }
ShortText HexText(std::int32_t v) { return PatternDigits(v, 4); }

ShortText DecimalText(std::int32_t n) {
  // The magnitude in unsigned arithmetic, so that -2^31 has one too.
  std::uint32_t magnitude = static_cast<std::uint32_t>(n);
  if (n < 0) magnitude = 0u - magnitude;
  ShortText text;
  do {
    text.Prepend(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  text.Prepend(n < 0 ? '-' : ' ');
  return text;
}
