// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Inside number reading, between its two halves: the general readers
// (number_scan.cc), which follow the reading rules step by step for
// literals of any length, and the lean paths for short literals
// (number_fast_paths.cc), which must give the same bits. The entries of
// both halves are declared here, beside the small pieces of the rules that
// both use, so that the tests can hold one half against the other.
#ifndef VORKA_CONVERT_NUMBER_SCAN_H_
#define VORKA_CONVERT_NUMBER_SCAN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/extended.h"

namespace number_scan {

inline constexpr Extended kPositiveZero = {0, 0};

// A cursor over the text: `at` is the next byte, `end` one past the last.
struct Cursor {
  const unsigned char* at;
  const unsigned char* end;

  bool Done() const { return at == end; }
  // The byte 0 is no meaningful character, so it stands in for "no more".
  unsigned char Peek() const { return at == end ? 0 : *at; }
};

inline bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "0".."9" are 0..9, letters of either case 10..35; anything else is no
// digit. A table, because a mix of numerals and letters in hexadecimal
// digits would make the branches of a comparison chain unpredictable.
inline constexpr unsigned kNoDigit = 99;
inline constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (unsigned c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                : c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 10)
                : c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 10)
                                       : static_cast<std::uint8_t>(kNoDigit);
  }
  return values;
}();
inline unsigned DigitValue(unsigned char c) { return kDigitValues[c]; }

// The bits per digit that a base letter names: "B" 1, "O" and "Q" 3, "H" 4,
// in either case; 0 for every other byte.
inline constexpr std::array<std::uint8_t, 256> kBaseLetterShifts = [] {
  std::array<std::uint8_t, 256> shifts{};
  for (const char letter : {'B', 'b'}) shifts[static_cast<unsigned char>(letter)] = 1;
  for (const char letter : {'O', 'o', 'Q', 'q'}) shifts[static_cast<unsigned char>(letter)] = 3;
  for (const char letter : {'H', 'h'}) shifts[static_cast<unsigned char>(letter)] = 4;
  return shifts;
}();

enum class WidthSuffix { kNone, kSingle, kDouble, kQuery };

// The suffix that the bytes from `at` on spell, directly behind the digits.
inline WidthSuffix SuffixAt(const unsigned char* at, const unsigned char* end) {
  if (at == end) return WidthSuffix::kNone;
  switch (*at) {
    case '&':
      return end - at >= 2 && at[1] == '&' ? WidthSuffix::kDouble : WidthSuffix::kSingle;
    case '?': return WidthSuffix::kQuery;  // "??" and "???" mean the same
    default: return WidthSuffix::kNone;    // "%" too
  }
}

// The width rules: U as read, its zero-first flag and its suffix give the
// signed 64-bit result.
inline std::int64_t RadixResult(std::uint64_t u, bool zero_first, WidthSuffix suffix) {
  constexpr std::uint64_t kTwoTo16 = std::uint64_t{1} << 16;
  constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;
  constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
  if (suffix == WidthSuffix::kQuery) {
    return u >= kTwoTo63 ? 0 : static_cast<std::int64_t>(u);
  }
  // Two's complement at 64 bits (C++20 defines the conversion as modulo 2^64).
  if (zero_first || u >= kTwoTo32) return static_cast<std::int64_t>(u);
  if (suffix == WidthSuffix::kDouble) return static_cast<std::int64_t>(u);
  if (u >= kTwoTo16) return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  if (suffix == WidthSuffix::kSingle) return static_cast<std::int64_t>(u);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
}

inline Extended ApplySign(bool negative, Extended magnitude) {
  return negative ? ExtendedNegate(magnitude) : magnitude;
}

// The general readers (number_scan.cc). They stay out of line: inlined,
// they would make the lean paths save registers and set up a frame that
// those never need.
//
// A radix literal from the byte behind "&" on: base letter, digits, width
// suffix, as ExtendedFromInt64 of the signed 64-bit result.
[[gnu::noinline]] Extended ScanRadixNumber(Cursor cursor);
// Digits and width suffix in the radix 2^shift, behind a base letter read
// before.
[[gnu::noinline]] Extended ScanRadixDigits(Cursor cursor, unsigned shift);
// A decimal literal from its sign or first digit on: sign, digits, point
// and exponent, and the power of ten they scale by.
[[gnu::noinline]] Extended ScanDecimalNumber(Cursor cursor);

// The lean paths (number_fast_paths.cc), for the same cursors. Each form of
// literal has a function of its own, which NumberFromText jumps to: the
// registers that one form needs are saved by that form alone.
//
// A hexadecimal literal with 1 to 16 bytes behind "&H" has at most 16
// digits, which cannot overflow: no check per digit, no count of leading
// zeros. Longer ones and the other bases go to ScanRadixNumber.
inline constexpr std::size_t kShortHexadecimalBytes = 16;
[[gnu::noinline]] Extended FastRadixNumber(Cursor cursor);
// A decimal literal with at most eight bytes behind its sign has at most
// eight digits: M < 10^8 takes them all, leading zeros included (they add
// nothing), and with f digits behind the point the value is M / 10^f, the
// power exact (f <= 7). That is what the general reader computes from M, N
// and P. Longer ones, and an exponent letter, go to ScanDecimalNumber. The
// cursor holds at least one byte.
inline constexpr std::ptrdiff_t kShortDecimalBytes = 8;
[[gnu::noinline]] Extended FastDecimalNumber(Cursor whole);

}  // namespace number_scan

#endif  // VORKA_CONVERT_NUMBER_SCAN_H_
