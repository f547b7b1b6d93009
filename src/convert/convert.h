// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Number conversion: reading a number literal into an extended real,
// reducing it to the 32-bit Value, and writing a Value in the four bases.
#ifndef VORKA_CONVERT_CONVERT_H_
#define VORKA_CONVERT_CONVERT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/extended.h"

// Reads a radix literal ("&" base letter, digits, width suffix) or a decimal
// literal (sign, digits with a point, exponent). Never fails: a text that
// does not begin with a number gives 0; whatever follows the number is ignored.
Extended NumberFromText(std::string_view text);

// NumberFromText of the prefix followed directly by the text, for the
// prefixes "&B", "&O", "&H" and the empty one, without joining the two: the
// text stays where it is, in the command tail, and takes no memory.
Extended NumberFromPrefixedText(std::string_view prefix, std::string_view text);

// Rounds to an integer (ties to even) and keeps the low 32 bits; anything
// outside the signed 64-bit range gives 0.
std::int32_t ValueFromNumber(Extended x);

// x times 10^n, for 1 <= n <= 4950, from the power-of-ten table: rounded at
// each factor of the table, so not always the nearest extended real.
Extended ScaleByPowerOfTen(Extended x, int n);

// A rendering, held in place: the longest is 32 binary digits
// ("-2147483648" has 11 bytes), so writing a Value needs no memory.
class ShortText {
 public:
  static constexpr std::size_t kCapacity = 32;

  // Puts a byte in front of the ones put so far: digits come from the low
  // end. At most kCapacity bytes in all.
  void Prepend(char c) { bytes_[--first_] = c; }

  std::string_view View() const { return std::string_view(bytes_ + first_, kCapacity - first_); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.View() == b; }

 private:
  char bytes_[kCapacity] = {};
  std::size_t first_ = kCapacity;
};

// The 32-bit pattern of the Value as unsigned digits, without leading zeros
// ("0" for 0).
ShortText BinaryText(std::int32_t v);
ShortText OctalText(std::int32_t v);
ShortText HexText(std::int32_t v);

// A sign column (blank, or "-" for negative numbers), then the digits.
ShortText DecimalText(std::int32_t n);

#endif  // VORKA_CONVERT_CONVERT_H_
