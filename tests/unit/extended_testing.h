// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Test helpers for extended reals: building them from their fields, the
// correctly rounded value of a decimal text, and printing.
//
// The expected values come from exact integer arithmetic, never from the
// host's long double: that is the x87 format on x86 only (a 64-bit double
// under MSVC, a 128-bit quad on aarch64 and riscv64), and the tests must
// mean the same on every processor.
#ifndef VORKA_TESTS_EXTENDED_TESTING_H_
#define VORKA_TESTS_EXTENDED_TESTING_H_

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/extended.h"

inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint16_t kSignBit = 0x8000;

// An extended real from its significand and unbiased exponent.
inline Extended Biased(std::uint64_t significand, int exponent, bool negative = false) {
  return Extended{significand, static_cast<std::uint16_t>((negative ? kSignBit : 0) +
                                                          exponent + kExtendedBias)};
}

inline const Extended kInfinity{kIntegerBit, 0x7FFF};
inline const Extended kQuietNaN{0xC000000000000000u, 0x7FFF};

namespace extended_testing {

// A non-negative integer of any size: 32-bit words, least significant first,
// no leading zero words (zero is the empty vector).
using Big = std::vector<std::uint32_t>;

inline void Trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

inline void MultiplyAdd(Big& a, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& word : a) {
    const std::uint64_t product = std::uint64_t{word} * factor + carry;
    word = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
  Trim(a);
}

inline int BitLength(const Big& a) {
  if (a.empty()) return 0;
  int bits = 32 * static_cast<int>(a.size() - 1);
  for (std::uint32_t top = a.back(); top != 0; top >>= 1) ++bits;
  return bits;
}

inline Big ShiftLeft(const Big& a, int bits) {
  if (a.empty()) return a;
  Big result(static_cast<std::size_t>(bits / 32), 0);
  const int shift = bits % 32;
  std::uint32_t carry = 0;
  for (const std::uint32_t word : a) {
    result.push_back(shift == 0 ? word : (word << shift) | carry);
    carry = shift == 0 ? 0 : word >> (32 - shift);
  }
  if (carry != 0) result.push_back(carry);
  return result;
}

inline int Compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a -= b, for a >= b.
inline void Subtract(Big& a, const Big& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t difference = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = difference < 0 ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
  }
  Trim(a);
}

// numerator / denominator rounded to the nearest extended real, ties to
// even: gradual underflow below 2^-16382, infinity from the top of the range.
inline Extended RoundQuotient(const Big& numerator, const Big& denominator, bool negative) {
  const std::uint16_t sign = negative ? kSignBit : 0;
  if (numerator.empty()) return Extended{0, sign};
  // e = floor(log2(numerator / denominator)).
  int e = BitLength(numerator) - BitLength(denominator);
  const bool below = e >= 0 ? Compare(numerator, ShiftLeft(denominator, e)) < 0
                            : Compare(ShiftLeft(numerator, -e), denominator) < 0;
  if (below) --e;
  // The place of the last significand bit: 64 bits below 2^(e+1), but
  // never below that of the least denormal, 2^-16445.
  constexpr int kLeastPlace = 1 - kExtendedBias - 63;
  int place = std::max(e - 63, kLeastPlace);
  // q = floor(value / 2^place) < 2^64, bit by bit; r the remainder.
  Big r = place <= 0 ? ShiftLeft(numerator, -place) : numerator;
  const Big d = place <= 0 ? denominator : ShiftLeft(denominator, place);
  std::uint64_t q = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const Big shifted = ShiftLeft(d, bit);
    if (Compare(r, shifted) >= 0) {
      Subtract(r, shifted);
      q |= std::uint64_t{1} << bit;
    }
  }
  const int half = Compare(ShiftLeft(r, 1), d);
  if (half > 0 || (half == 0 && (q & 1) != 0)) {
    if (q == ~std::uint64_t{0}) {  // up to 2^64: one bit more
      q = kIntegerBit;
      ++place;
    } else {
      ++q;
    }
  }
  // A normal number has its integer bit set; below it the exponent field is 0.
  const int biased = (q & kIntegerBit) != 0 ? place + 63 + kExtendedBias : 0;
  if (biased >= 0x7FFF) return Extended{kIntegerBit, static_cast<std::uint16_t>(0x7FFF | sign)};
  return Extended{q, static_cast<std::uint16_t>(biased | sign)};
}

}  // namespace extended_testing

// The extended real nearest to a decimal text (ties to even): an optional
// sign, digits with an optional point, an optional exponent ("e" or "E").
// Computed exactly, as a quotient of two integers; the text must be all number.
inline Extended Nearest(std::string_view text) {
  using extended_testing::Big;
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  Big digits;
  long scale = 0;  // value = digits x 10^scale
  bool point = false;
  for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
    if (text[at] == '.') {
      point = true;
      continue;
    }
    if (text[at] < '0' || text[at] > '9') {
      std::fprintf(stderr, "Nearest: no number: %.*s\n", static_cast<int>(text.size()), text.data());
      std::abort();
    }
    extended_testing::MultiplyAdd(digits, 10, static_cast<std::uint32_t>(text[at] - '0'));
    if (point) --scale;
  }
  if (at < text.size()) scale += std::strtol(std::string(text.substr(at + 1)).c_str(), nullptr, 10);
  Big denominator{1};
  Big& scaled = scale < 0 ? denominator : digits;
  for (long n = scale < 0 ? -scale : scale; n > 0; n -= 9) {  // 10^9 < 2^32
    constexpr std::uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                         100000000, 1000000000};
    extended_testing::MultiplyAdd(scaled, kPowers[n < 9 ? n : 9], 0);
  }
  return extended_testing::RoundQuotient(digits, denominator, negative);
}

inline void PrintTo(const Extended& x, std::ostream* out) {
  char text[64];
  std::snprintf(text, sizeof text, "{0x%016llX, 0x%04X}",
                static_cast<unsigned long long>(x.significand), x.sign_exponent);
  *out << text;
}

#endif  // VORKA_TESTS_EXTENDED_TESTING_H_
