// Reading number literals: the radix form ("&H1F", "&O17&", "&B101?") and the
// decimal form ("-1.5E3"). One pass over the text, no allocation, and texts
// of any length: the counters are 64-bit, so a million digits cannot
// overflow them.
#include <cstdint>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"

namespace {

constexpr Extended kPositiveZero = {0, 0};
// 2^127: integer bit alone, unbiased exponent 127.
constexpr Extended kTwoTo127 = {std::uint64_t{1} << 63, kExtendedBias + 127};

// A decimal literal has no value at or beyond 10^4932 and none at or below
// 10^-4933 (the extended range ends near 1.19e4932 and 3.6e-4951).
constexpr std::int64_t kDecimalExponentLimit = 4933;
constexpr int kExponentHold = 9999;
// M keeps 18 digits: below 10^18 < 2^63, so it converts exactly.
constexpr std::int64_t kMantissaDigits = 18;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "0".."9" are 0..9, letters of either case 10..35; anything else is no digit.
constexpr unsigned kNoDigit = 99;
unsigned DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return kNoDigit;
}

Extended ApplySign(bool negative, Extended magnitude) {
  return negative ? ExtendedNegate(magnitude) : magnitude;
}

// A cursor over the text: `at` is the next byte, `end` one past the last.
struct Cursor {
  const unsigned char* at;
  const unsigned char* end;

  bool Done() const { return at == end; }
  // The byte 0 is no meaningful character, so it stands in for "no more".
  unsigned char Peek() const { return at == end ? 0 : *at; }
};

enum class WidthSuffix { kNone, kPercent, kSingle, kDouble, kQuery };

// The text as a radix literal, starting at "&": the signed 64-bit result.
std::int64_t ScanRadixNumber(Cursor cursor) {
  ++cursor.at;  // "&"
  unsigned shift = 3;  // octal unless a base letter says otherwise
  switch (cursor.Peek()) {
    case 'B': case 'b': shift = 1; ++cursor.at; break;
    case 'H': case 'h': shift = 4; ++cursor.at; break;
    case 'O': case 'o': case 'Q': case 'q': shift = 3; ++cursor.at; break;
    default: break;  // that character is the first digit candidate
  }
  const unsigned radix = 1u << shift;

  unsigned digit = DigitValue(cursor.Peek());
  if (digit >= radix) return 0;
  const bool zero_first = digit == 0;
  std::uint64_t u = 0;
  do {
    if ((u >> (64 - shift)) != 0) return 0;  // a 1 bit would leave the top
    u = (u << shift) | digit;
    ++cursor.at;
    digit = DigitValue(cursor.Peek());
  } while (digit < radix);

  WidthSuffix suffix = WidthSuffix::kNone;
  switch (cursor.Peek()) {
    case '%': suffix = WidthSuffix::kPercent; break;
    case '&':
      ++cursor.at;
      suffix = cursor.Peek() == '&' ? WidthSuffix::kDouble : WidthSuffix::kSingle;
      break;
    case '?': suffix = WidthSuffix::kQuery; break;  // "??", "???" mean the same
    default: break;
  }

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

// What a decimal literal says, before any arithmetic: the value is
// 0.d1d2d3... x 10^(point_place + exponent), d1 the first significant digit.
struct DecimalLiteral {
  bool negative = false;
  bool has_digit = false;            // any digit, leading zeros included
  std::uint64_t mantissa = 0;        // M: the first 18 significant digits
  std::int64_t significant_digits = 0;  // N: all of them
  std::int64_t point_place = 0;      // P
  int exponent = 0;                  // E, held within -9999..9999
};

DecimalLiteral ScanDecimalNumber(Cursor cursor) {
  DecimalLiteral literal;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    literal.negative = cursor.Peek() == '-';
    ++cursor.at;
  }

  bool seen_point = false;
  for (; !cursor.Done(); ++cursor.at) {
    const unsigned char c = *cursor.at;
    if (IsDecimalDigit(c)) {
      literal.has_digit = true;
      if (literal.significant_digits == 0 && c == '0') {
        // A leading zero; behind the point it moves the first digit right.
        if (seen_point) --literal.point_place;
        continue;
      }
      if (literal.significant_digits < kMantissaDigits) {
        literal.mantissa = literal.mantissa * 10 + (c - '0');
      }
      ++literal.significant_digits;
      if (!seen_point) ++literal.point_place;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!literal.has_digit) return literal;

  const unsigned char letter = cursor.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++cursor.at;
    bool negative_exponent = false;
    if (cursor.Peek() == '+' || cursor.Peek() == '-') {
      negative_exponent = cursor.Peek() == '-';
      ++cursor.at;
    }
    int magnitude = 0;
    for (; !cursor.Done() && IsDecimalDigit(*cursor.at); ++cursor.at) {
      magnitude = magnitude * 10 + (*cursor.at - '0');  // at most 99999
      if (magnitude > kExponentHold) magnitude = kExponentHold;
    }
    literal.exponent = negative_exponent ? -magnitude : magnitude;
  }
  return literal;
}

Extended DecimalValue(const DecimalLiteral& literal) {
  if (literal.significant_digits == 0) {  // no digit, or zeros only
    return ApplySign(literal.negative, kPositiveZero);
  }
  const std::int64_t decimal_exponent = literal.point_place + literal.exponent;
  if (decimal_exponent >= kDecimalExponentLimit) {
    return ApplySign(literal.negative, kTwoTo127);
  }
  if (decimal_exponent <= -kDecimalExponentLimit) {
    return ApplySign(literal.negative, kPositiveZero);
  }
  const std::int64_t kept_digits =
      literal.significant_digits < kMantissaDigits ? literal.significant_digits
                                                   : kMantissaDigits;
  // |scale| <= 4932 + 18 = 4950, as ScaleByPowerOfTen requires.
  const int scale = static_cast<int>(decimal_exponent - kept_digits);
  Extended magnitude = ExtendedFromInt64(static_cast<std::int64_t>(literal.mantissa));
  if (scale > 0) {
    magnitude = ExtendedMultiply(magnitude, ScaleByPowerOfTen(ExtendedFromInt64(1), scale));
  } else if (scale < 0) {
    // Near the bottom the divisor may be infinity, and the quotient 0.
    magnitude = ExtendedDivide(magnitude, ScaleByPowerOfTen(ExtendedFromInt64(1), -scale));
  }
  return ApplySign(literal.negative, magnitude);
}

}  // namespace

Extended NumberFromText(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  Cursor cursor{begin, begin + text.size()};
  while (!cursor.Done() && IsBlank(*cursor.at)) ++cursor.at;
  if (cursor.Done()) return kPositiveZero;
  if (*cursor.at == '&') return ExtendedFromInt64(ScanRadixNumber(cursor));
  return DecimalValue(ScanDecimalNumber(cursor));
}

std::int32_t ValueFromNumber(Extended x) {
  // The low 32 bits, read as signed (modulo 2^32 in C++20).
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ExtendedToInt64(x)));
}

Extended ScaleByPowerOfTen(Extended x, int n) {
  constexpr int kLargestStep = 4096;  // T9
  if (n > kLargestStep) {
    x = ExtendedMultiply(x, PowerOfTenTable.large_powers[kLargePowerCount - 1]);
    n -= kLargestStep;
  }
  if (n == 0) return x;
  // 10^n = 10^(n mod 8) x product of Tj over the set bits j of n div 8;
  // n <= 4096 keeps n div 8 <= 512 = 2^9, within T0..T9.
  Extended power = ExtendedFromInt64(PowerOfTenTable.small_powers[n % kSmallPowerCount]);
  int eights = n / kSmallPowerCount;
  for (int j = 0; eights != 0; ++j, eights >>= 1) {
    if ((eights & 1) != 0) power = ExtendedMultiply(power, PowerOfTenTable.large_powers[j]);
  }
  return ExtendedMultiply(x, power);
}
