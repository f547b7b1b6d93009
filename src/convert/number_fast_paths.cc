// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The fast paths of number reading, and the entries that choose them. Most
// literals are short ("&Hff", "255", "-3.5"), and for them the fixed costs
// of the general readers (counters, long runs, overflow checks) outweigh
// the digits: short literals take lean paths of their own that give the
// general readers' results (number_scan.cc) bit for bit, and every other
// text goes to those readers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/number_scan.h"
#include "convert/power_of_ten_table.h"

namespace number_scan {
namespace {

// Blanks are at most " ", so one comparison clears the usual first byte.
bool IsBlank(unsigned char c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n'); }

// Hexadecimal digits already in their places within a group of four:
// kPlacedDigits[k][c] is the value of c shifted to the k-th digit from the
// left, or kNotPlacedDigit, a bit above all four places, when c is no
// hexadecimal digit. Four lookups ORed together give the group's 16 bits, or
// a value from kNotPlacedDigit up; the shifts and the test of each digit
// come out of the loop, and 4 KiB of tables buy that.
constexpr std::uint32_t kNotPlacedDigit = 1u << 16;
constexpr std::array<std::array<std::uint32_t, 256>, 4> kPlacedDigits = [] {
  std::array<std::array<std::uint32_t, 256>, 4> tables{};
  for (unsigned place = 0; place < 4; ++place) {
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned value = kDigitValues[c];
      tables[place][c] = value < 16 ? value << (12 - 4 * place) : kNotPlacedDigit;
    }
  }
  return tables;
}();

// Sixteen hexadecimal digits are 64 bits: more would need the general
// reader's overflow check.
static_assert(kShortHexadecimalBytes <= 16);

// From the byte behind "&H"; there is at least one.
std::int64_t ShortHexadecimalResult(const unsigned char* at, const unsigned char* end) {
  const bool zero_first = *at == '0';
  std::uint64_t u = 0;
  // Four digits a step while four bytes are left and all are digits, then
  // one at a time.
  while (end - at >= 4) {
    const std::uint32_t quad = kPlacedDigits[0][at[0]] | kPlacedDigits[1][at[1]] |
                               kPlacedDigits[2][at[2]] | kPlacedDigits[3][at[3]];
    if (quad >= kNotPlacedDigit) break;
    u = u << 16 | quad;
    at += 4;
  }
  unsigned digit = 0;
  while (at != end && (digit = DigitValue(*at)) < 16) {
    u = u << 4 | digit;
    ++at;
  }
  return RadixResult(u, zero_first, SuffixAt(at, end));
}

// Division by an odd d that leaves no remainder, as a multiplication: with
// d x inverse = 1 modulo 2^32, n x inverse (modulo 2^32) is n / d when d
// divides n, and above (2^32 - 1) / d when it does not, for every 32-bit n.
struct ExactDivisor {
  std::uint32_t inverse;
  std::uint32_t largest_quotient;
};

constexpr ExactDivisor DivisorOf(std::uint32_t odd) {
  // Newton's iteration doubles the correct low bits: odd is its own
  // inverse modulo 8 (3 bits), then 6, 12, 24, 48.
  std::uint32_t inverse = odd;
  for (int i = 0; i < 4; ++i) inverse *= 2 - odd * inverse;
  return {inverse, 0xFFFFFFFFu / odd};
}

// 5^0 .. 5^7: the fifths of the exact powers 10^0 .. 10^7.
constexpr std::array<ExactDivisor, kSmallPowerCount> kPowersOfFiveAsDivisors = [] {
  std::array<ExactDivisor, kSmallPowerCount> divisors{};
  std::uint32_t power = 1;
  for (ExactDivisor& divisor : divisors) {
    divisor = DivisorOf(power);
    power *= 5;
  }
  return divisors;
}();
static_assert(kPowersOfFiveAsDivisors[7].inverse * 78125u == 1);

// Eight digits keep M below 10^8 < 2^32, and with a point at most seven
// follow it, within the exact powers 10^0 .. 10^7.
static_assert(kShortDecimalBytes <= kSmallPowerCount);

// Steps over digits "0" to "9", taking them into the mantissa.
void TakeShortDigits(Cursor& cursor, std::uint32_t& mantissa) {
  // Two digits a step while two bytes are left and both are digits.
  while (cursor.end - cursor.at >= 2) {
    const unsigned first = cursor.at[0] - unsigned{'0'};
    const unsigned second = cursor.at[1] - unsigned{'0'};
    if ((first > 9) | (second > 9)) break;
    mantissa = mantissa * 100 + first * 10 + second;
    cursor.at += 2;
  }
  if (!cursor.Done() && IsDecimalDigit(*cursor.at)) {
    mantissa = mantissa * 10 + (*cursor.at - '0');
    ++cursor.at;
  }
}

}  // namespace

Extended FastDecimalNumber(const Cursor whole) {
  Cursor cursor = whole;
  const unsigned char sign = *cursor.at;
  const bool negative = sign == '-';
  if (sign == '-' || sign == '+') ++cursor.at;
  if (cursor.end - cursor.at > kShortDecimalBytes) return ScanDecimalNumber(whole);

  std::uint32_t mantissa = 0;
  TakeShortDigits(cursor, mantissa);
  int fraction_digits = 0;
  if (cursor.Peek() == '.') {
    const unsigned char* const fraction = ++cursor.at;
    TakeShortDigits(cursor, mantissa);
    fraction_digits = static_cast<int>(cursor.at - fraction);
  }
  const unsigned char letter = cursor.Peek() | 0x20;  // "E" and "e", "D" and "d" alike
  if (letter == 'e' || letter == 'd') return ScanDecimalNumber(whole);

  // M / 10^f is M / 5^f halved f times. When 5^f divides M that is exact,
  // an integer with its exponent lowered ("2.5", "0.75", every integer),
  // and needs no division at all.
  const ExactDivisor& divisor = kPowersOfFiveAsDivisors[static_cast<std::size_t>(fraction_digits)];
  const std::uint32_t quotient = mantissa * divisor.inverse;  // modulo 2^32
  Extended magnitude;
  if (quotient <= divisor.largest_quotient) {
    magnitude = ExtendedFromInt64(quotient);
    if (quotient != 0) {
      magnitude.sign_exponent = static_cast<std::uint16_t>(magnitude.sign_exponent - fraction_digits);
    }
  } else {
    magnitude = ExtendedDivideByProduct(mantissa, PowerOfTenTable.small_powers[fraction_digits],
                                        nullptr, 0);
  }
  return ApplySign(negative, magnitude);
}

Extended FastRadixNumber(Cursor cursor) {
  // The letter and 1 to kShortHexadecimalBytes bytes behind it, told by one
  // comparison: the difference wraps around below 2.
  const auto bytes_from_letter = static_cast<std::size_t>(cursor.end - cursor.at);
  if (bytes_from_letter - 2 < kShortHexadecimalBytes && (cursor.at[0] | 0x20) == 'h') {
    return ExtendedFromInt64(ShortHexadecimalResult(cursor.at + 1, cursor.end));
  }
  return ScanRadixNumber(cursor);
}

}  // namespace number_scan

Extended NumberFromText(std::string_view text) {
  using number_scan::Cursor;
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  // Blanks first; the first other byte tells the form.
  for (const unsigned char* at = begin; at != end; ++at) {
    if (*at == '&') return number_scan::FastRadixNumber(Cursor{at + 1, end});
    if (!number_scan::IsBlank(*at)) return number_scan::FastDecimalNumber(Cursor{at, end});
  }
  return number_scan::kPositiveZero;
}

Extended NumberFromPrefixedText(std::string_view prefix, std::string_view text) {
  if (prefix.empty()) return NumberFromText(text);
  // Behind "&" and its base letter the text's first byte is the first digit
  // candidate: no blank is skipped, and the letter names the radix.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned shift = number_scan::kBaseLetterShifts[static_cast<unsigned char>(prefix.back())];
  return number_scan::ScanRadixDigits(number_scan::Cursor{begin, begin + text.size()}, shift);
}
