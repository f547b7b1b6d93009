// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Reading a number literal into an extended real, and the real into the
// Value. Two forms: the radix literal ("&H1F", "&O17&", "&B101?") and the
// decimal literal ("-1.5E3"). Neither ever fails: a text that does not begin
// with a number is 0, and whatever follows a number is ignored. One pass,
// no memory of its own, and texts of any length: every count is 64-bit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"

namespace {

constexpr Extended kZero = {0, 0};
// 2^127: the integer bit alone, unbiased exponent 127.
constexpr Extended kTwoTo127 = {kExtendedIntegerBit, kExtendedBias + 127};

// 10^18 < 2^63: a mantissa of 18 digits converts to an extended real
// exactly; the 19th digit would make it a rounded one.
constexpr std::int64_t kMantissaDigits = 18;
// An exponent's digits beyond this change nothing: 10^9999 is far past the
// range whatever the mantissa, and the hold keeps the arithmetic in int.
constexpr int kExponentHold = 9999;
// The extended range ends near 1.19e4932 and, with denormals, 3.6e-4951:
// 0.d1d2... x 10^K has no finite value for K >= 4933, and none above 0 for
// K <= -4933. Within them |s| <= 4932 + 18 = 4950, as ScaleByPowerOfTen takes.
constexpr std::int64_t kDecimalExponentLimit = 4933;

// The byte 0 ends every literal, so it stands in for the end of the text.
unsigned char Peek(std::string_view rest) {
  return rest.empty() ? 0 : static_cast<unsigned char>(rest.front());
}

bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

Extended ApplySign(bool negative, Extended magnitude) {
  return negative ? ExtendedNegate(magnitude) : magnitude;
}

// "B"/"b" 2, "H"/"h" 16, "O"/"o"/"Q"/"q" 8; 0 for a byte that is no base letter.
unsigned RadixOfLetter(unsigned char c) {
  switch (c) {
    case 'B': case 'b': return 2;
    case 'H': case 'h': return 16;
    case 'O': case 'o': case 'Q': case 'q': return 8;
    default: return 0;
  }
}

// "0".."9" are 0..9 and letters of either case 10..35; anything else is no
// digit of any radix.
unsigned DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

// The digits and width suffix of a radix literal, from its first digit
// candidate on, as the signed 64-bit integer they make.
std::int64_t RadixDigits(std::string_view rest, unsigned radix) {
  const unsigned shift = radix == 2 ? 1 : radix == 8 ? 3 : 4;
  unsigned digit = DigitValue(Peek(rest));
  if (digit >= radix) return 0;
  const bool zero_first = digit == 0;
  std::uint64_t u = 0;
  do {
    // A 1 bit pushed out of the top: more than 64 significant bits give 0.
    // Leading zeros push out nothing, however many there are.
    if ((u >> (64 - shift)) != 0) return 0;
    u = (u << shift) | digit;
    rest.remove_prefix(1);
    digit = DigitValue(Peek(rest));
  } while (digit < radix);

  // The width suffix, directly behind the digits: "%" means no suffix;
  // "??" and "???" mean what "?" does.
  const bool query = Peek(rest) == '?';
  const bool single = Peek(rest) == '&';
  const bool both = single && rest.size() >= 2 && rest[1] == '&';
  constexpr std::uint64_t kTwoTo16 = std::uint64_t{1} << 16;
  constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;
  constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
  // The first rule that applies. The conversions to signed types are modulo
  // 2^64, 2^32 and 2^16 (defined so since C++20): two's complement.
  if (query) return u >= kTwoTo63 ? 0 : static_cast<std::int64_t>(u);
  if (zero_first || u >= kTwoTo32 || both) return static_cast<std::int64_t>(u);
  if (u >= kTwoTo16) return static_cast<std::int32_t>(static_cast<std::uint32_t>(u));
  if (single) return static_cast<std::int64_t>(u);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(u));
}

// A radix literal from the byte behind "&" on. Octal unless a base letter
// says otherwise; a byte that is none is the first digit candidate ("&17").
Extended ScanRadixNumber(std::string_view rest) {
  unsigned radix = RadixOfLetter(Peek(rest));
  if (radix != 0) {
    rest.remove_prefix(1);
  } else {
    radix = 8;
  }
  // Every signed 64-bit integer is an extended real exactly.
  return ExtendedFromInt64(RadixDigits(rest, radix));
}

// The mantissa of a decimal literal: 0.d1d2d3..., d1 its first significant
// digit. M holds the first 18 significant digits, N counts all of them, and
// 10^P places the point.
struct Mantissa {
  std::uint64_t m = 0;
  std::int64_t n = 0;
  std::int64_t p = 0;
  bool any_digit = false;
};

// Digits and the first point. Zeros before the first nonzero digit are not
// significant; behind the point each of them moves that digit one place
// further right. The digits beyond the 18th are cut, not rounded.
Mantissa ReadMantissa(std::string_view& rest) {
  Mantissa mantissa;
  bool point = false;
  for (;; rest.remove_prefix(1)) {
    const unsigned char c = Peek(rest);
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDecimalDigit(c)) return mantissa;
    mantissa.any_digit = true;
    if (mantissa.n == 0 && c == '0') {
      if (point) --mantissa.p;
      continue;
    }
    if (mantissa.n < kMantissaDigits) mantissa.m = mantissa.m * 10 + (c - '0');
    ++mantissa.n;
    if (!point) ++mantissa.p;
  }
}

// The exponent: "E", "e", "D" or "d", one sign, digits, held at 9999.
// Without digits it is 0 ("1E" is 1); without the letter too.
int ReadExponent(std::string_view& rest) {
  const unsigned char letter = Peek(rest);
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
  rest.remove_prefix(1);
  bool negative = false;
  if (Peek(rest) == '+' || Peek(rest) == '-') {
    negative = Peek(rest) == '-';
    rest.remove_prefix(1);
  }
  int e = 0;
  for (; IsDecimalDigit(Peek(rest)); rest.remove_prefix(1)) {
    e = e * 10 + (Peek(rest) - '0');  // below 10 x 9999 + 10
    if (e > kExponentHold) e = kExponentHold;
  }
  return negative ? -e : e;
}

// A decimal literal from its sign or first digit on: M x 10^(P + E - N'),
// N' the digits kept in M.
Extended ScanDecimalNumber(std::string_view rest) {
  // One sign at most: "--5" and "+-5" have no digit.
  bool negative = false;
  if (Peek(rest) == '+' || Peek(rest) == '-') {
    negative = Peek(rest) == '-';
    rest.remove_prefix(1);
  }
  const Mantissa mantissa = ReadMantissa(rest);
  if (!mantissa.any_digit) return ApplySign(negative, kZero);
  const int e = ReadExponent(rest);

  // Zeros only: zero whatever the exponent says.
  if (mantissa.n == 0) return ApplySign(negative, kZero);

  const std::int64_t k = mantissa.p + e;
  if (k >= kDecimalExponentLimit) return ApplySign(negative, kTwoTo127);
  if (k <= -kDecimalExponentLimit) return ApplySign(negative, kZero);

  // M x 10^s is the value; 10^|s| is rounded once or more on its way, and
  // the product or quotient once more.
  const std::int64_t kept = mantissa.n < kMantissaDigits ? mantissa.n : kMantissaDigits;
  const int s = static_cast<int>(k - kept);
  const Extended m = ExtendedFromInt64(static_cast<std::int64_t>(mantissa.m));
  if (s == 0) return ApplySign(negative, m);
  const Extended r = ScaleByPowerOfTen(ExtendedFromInt64(1), s > 0 ? s : -s);
  // Near the bottom of the range r is infinity, and the quotient 0.
  return ApplySign(negative, s > 0 ? ExtendedMultiply(m, r) : ExtendedDivide(m, r));
}

}  // namespace

Extended NumberFromText(std::string_view text) {
  // Blanks here are space, tab and line feed; no other byte is skipped.
  while (Peek(text) == ' ' || Peek(text) == '\t' || Peek(text) == '\n') text.remove_prefix(1);
  if (text.empty()) return kZero;
  // A sign before "&" makes a decimal literal with no digit: "-&H1" is -0.
  if (text.front() != '&') return ScanDecimalNumber(text);
  text.remove_prefix(1);
  return ScanRadixNumber(text);
}

Extended NumberFromPrefixedText(std::string_view prefix, std::string_view text) {
  if (prefix.empty()) return NumberFromText(text);
  // "&" and a base letter: the text's first byte is the first digit
  // candidate, and no blank is skipped.
  return ExtendedFromInt64(RadixDigits(text, RadixOfLetter(static_cast<unsigned char>(prefix.back()))));
}

std::int32_t ValueFromNumber(Extended x) {
  // Out of the signed 64-bit range is INT64_MIN, whose low 32 bits are 0;
  // the low 32 bits read as signed, modulo 2^32.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ExtendedToInt64(x)));
}
