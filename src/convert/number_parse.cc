// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Reading number literals: the radix form ("&H1F", "&O17&", "&B101?") and the
// decimal form ("-1.5E3"). One pass over the text, no allocation, and texts
// of any length: the counters are 64-bit, so a million digits cannot
// overflow them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/power_of_ten_table.h"

namespace {

constexpr Extended kPositiveZero = {0, 0};
constexpr Extended kOne = {std::uint64_t{1} << 63, kExtendedBias};
// 2^127: integer bit alone, unbiased exponent 127.
constexpr Extended kTwoTo127 = {std::uint64_t{1} << 63, kExtendedBias + 127};

// A decimal literal has no value at or beyond 10^4932 and none at or below
// 10^-4933 (the extended range ends near 1.19e4932 and 3.6e-4951).
constexpr std::int64_t kDecimalExponentLimit = 4933;
constexpr int kExponentHold = 9999;
// M keeps 18 digits: below 10^18 < 2^63, so it converts exactly.
constexpr std::int64_t kMantissaDigits = 18;

// Blanks are at most " ", so one comparison clears the usual first byte.
bool IsBlank(unsigned char c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n'); }
bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// "0".."9" are 0..9, letters of either case 10..35; anything else is no
// digit. A table, because a mix of numerals and letters in hexadecimal
// digits would make the branches of a comparison chain unpredictable.
constexpr unsigned kNoDigit = 99;
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  for (unsigned c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                : c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 10)
                : c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 10)
                                       : static_cast<std::uint8_t>(kNoDigit);
  }
  return values;
}();
unsigned DigitValue(unsigned char c) { return kDigitValues[c]; }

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

// The bits per digit that a base letter names: "B" 1, "O" and "Q" 3, "H" 4,
// in either case; 0 for every other byte.
constexpr std::array<std::uint8_t, 256> kBaseLetterShifts = [] {
  std::array<std::uint8_t, 256> shifts{};
  for (const char letter : {'B', 'b'}) shifts[static_cast<unsigned char>(letter)] = 1;
  for (const char letter : {'O', 'o', 'Q', 'q'}) shifts[static_cast<unsigned char>(letter)] = 3;
  for (const char letter : {'H', 'h'}) shifts[static_cast<unsigned char>(letter)] = 4;
  return shifts;
}();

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

// Long runs of digits are stepped over eight bytes at a time. The tests
// below look at each byte of the word on its own, so byte order is no matter.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

std::uint64_t LoadEightBytes(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Zero when every byte is "0" to "9": its high nibble is 3, and adding 6
// keeps it 3. A byte whose sum carries into the next is 0xFA or above and
// fails itself.
std::uint64_t NonDigitBits(std::uint64_t word) {
  const std::uint64_t high_nibbles = 0xF0 * kEveryByte;
  return ((word & high_nibbles) | (((word + 6 * kEveryByte) & high_nibbles) >> 4)) ^
         (0x33 * kEveryByte);
}

bool AreEightDigits(std::uint64_t word) { return NonDigitBits(word) == 0; }

// Very long runs go 32 bytes at a time: four words tested together cost
// hardly more than one, and a value text may hold 32767 digits.
bool AreThirtyTwoDigits(const unsigned char* at) {
  return (NonDigitBits(LoadEightBytes(at)) | NonDigitBits(LoadEightBytes(at + 8)) |
          NonDigitBits(LoadEightBytes(at + 16)) | NonDigitBits(LoadEightBytes(at + 24))) == 0;
}

bool AreThirtyTwoZeros(const unsigned char* at) {
  const std::uint64_t zeros = '0' * kEveryByte;
  return ((LoadEightBytes(at) ^ zeros) | (LoadEightBytes(at + 8) ^ zeros) |
          (LoadEightBytes(at + 16) ^ zeros) | (LoadEightBytes(at + 24) ^ zeros)) == 0;
}

// Steps over a run of "0" and gives its length.
std::int64_t SkipZeros(Cursor& cursor) {
  const unsigned char* const start = cursor.at;
  while (cursor.end - cursor.at >= 32 && AreThirtyTwoZeros(cursor.at)) cursor.at += 32;
  while (cursor.end - cursor.at >= 8 && LoadEightBytes(cursor.at) == '0' * kEveryByte) {
    cursor.at += 8;
  }
  while (!cursor.Done() && *cursor.at == '0') ++cursor.at;
  return cursor.at - start;
}

// Steps over a run of "0" to "9" and gives its length.
std::int64_t SkipDigits(Cursor& cursor) {
  const unsigned char* const start = cursor.at;
  while (cursor.end - cursor.at >= 32 && AreThirtyTwoDigits(cursor.at)) cursor.at += 32;
  while (cursor.end - cursor.at >= 8 && AreEightDigits(LoadEightBytes(cursor.at))) {
    cursor.at += 8;
  }
  while (!cursor.Done() && IsDecimalDigit(*cursor.at)) ++cursor.at;
  return cursor.at - start;
}

enum class WidthSuffix { kNone, kSingle, kDouble, kQuery };

// The suffix that the bytes from `at` on spell, directly behind the digits.
WidthSuffix SuffixAt(const unsigned char* at, const unsigned char* end) {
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
std::int64_t RadixResult(std::uint64_t u, bool zero_first, WidthSuffix suffix) {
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

// Most literals are short ("&Hff", "255", "-3.5"), and for them the fixed
// costs of the general readers (counters, long runs, overflow checks)
// outweigh the digits. Short literals take lean paths of their own that
// give the same results.
//
// A hexadecimal literal with 1 to 16 bytes behind "&H" has at most 16
// digits, which cannot overflow: no check per digit, no count of leading
// zeros.
constexpr std::size_t kShortHexadecimalBytes = 16;

// From the byte behind "&H" on; there is at least one.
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

// The digits and suffix of a radix literal of any length, from the first
// digit candidate on.
std::int64_t RadixDigitsResult(Cursor cursor, unsigned shift) {
  const unsigned radix = 1u << shift;

  unsigned digit = DigitValue(cursor.Peek());
  if (digit >= radix) return 0;
  const bool zero_first = digit == 0;
  // Leading zeros never overflow, however many there are.
  if (zero_first) {
    SkipZeros(cursor);
    digit = DigitValue(cursor.Peek());
    if (digit >= radix) return 0;  // U = 0 whatever the suffix
  }
  // At most 64 bits follow before the result is known to be 0.
  std::uint64_t u = 0;
  do {
    if ((u >> (64 - shift)) != 0) return 0;  // a 1 bit would leave the top
    u = (u << shift) | digit;
    ++cursor.at;
    digit = DigitValue(cursor.Peek());
  } while (digit < radix);

  return RadixResult(u, zero_first, SuffixAt(cursor.at, cursor.end));
}

// The general readers stay out of line: inlined, they would make the short
// paths save registers and set up a frame that those never need.
[[gnu::noinline]] Extended RadixDigitsValue(Cursor cursor, unsigned shift) {
  return ExtendedFromInt64(RadixDigitsResult(cursor, shift));
}

// What a decimal literal says, before any arithmetic: the value is
// 0.d1d2d3... x 10^(point_place + exponent), d1 the first significant digit.
struct DecimalLiteral {
  bool negative = false;
  std::uint64_t mantissa = 0;        // M: the first 18 significant digits
  std::int64_t significant_digits = 0;  // N: all of them
  std::int64_t point_place = 0;      // P
  int exponent = 0;                  // E, held within -9999..9999
};

// Steps over a run of digits, all of them significant: the first ones go
// into M while it has room for them, and all of them count in N. Gives the
// length of the run.
std::int64_t TakeSignificantDigits(Cursor& cursor, DecimalLiteral& literal) {
  const unsigned char* const start = cursor.at;
  for (std::int64_t room = kMantissaDigits - literal.significant_digits;
       room > 0 && !cursor.Done() && IsDecimalDigit(*cursor.at); --room, ++cursor.at) {
    literal.mantissa = literal.mantissa * 10 + (*cursor.at - '0');
  }
  SkipDigits(cursor);
  const std::int64_t count = cursor.at - start;
  literal.significant_digits += count;
  return count;
}

DecimalLiteral ScanDecimalNumber(Cursor cursor) {
  DecimalLiteral literal;
  if (cursor.Peek() == '+' || cursor.Peek() == '-') {
    literal.negative = cursor.Peek() == '-';
    ++cursor.at;
  }

  // Before the point: leading zeros, then significant digits only (the
  // first of them is not 0), each of which moves the point right.
  SkipZeros(cursor);
  literal.point_place = TakeSignificantDigits(cursor, literal);

  // Behind the point: while no significant digit has come, each zero moves
  // the first one further right.
  if (cursor.Peek() == '.') {
    ++cursor.at;
    if (literal.significant_digits == 0) literal.point_place = -SkipZeros(cursor);
    TakeSignificantDigits(cursor, literal);
  }
  // With no significant digit (no digit at all, or zeros only) the result
  // is zero whatever the exponent says, so the exponent is not read.
  if (literal.significant_digits == 0) return literal;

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
      if (magnitude > kExponentHold) {
        magnitude = kExponentHold;  // held: the remaining digits change nothing
        break;
      }
    }
    literal.exponent = negative_exponent ? -magnitude : magnitude;
  }
  return literal;
}

// 10^n as ScaleByPowerOfTen(1, n) builds it, as the chain that
// ExtendedMultiplyByProduct and ExtendedDivideByProduct take: 10^(n mod 8)
// exactly, then Tj for each set bit j of n div 8 from j = 0 upwards, and for
// n > 4096 (n <= 4950 here) T9 besides. ScaleByPowerOfTen takes that T9
// first (1 x T9 is T9 exactly) and multiplies it by the rest at the end;
// a rounded product is the same either way round, so here T9 comes last.
constexpr int kLargestStep = 4096;  // T9 = 10^4096, the table's largest power

struct PowerOfTenChain {
  std::int64_t small_power = 1;
  const Extended* factors[kLargePowerCount + 1] = {};
  int count = 0;
};

PowerOfTenChain ChainOfPowerOfTen(int n) {
  PowerOfTenChain chain;
  const bool largest_step = n > kLargestStep;
  if (largest_step) n -= kLargestStep;
  chain.small_power = PowerOfTenTable.small_powers[n % kSmallPowerCount];
  int eights = n / kSmallPowerCount;
  for (int j = 0; eights != 0; ++j, eights >>= 1) {
    if ((eights & 1) != 0) chain.factors[chain.count++] = &PowerOfTenTable.large_powers[j];
  }
  if (largest_step) chain.factors[chain.count++] = &PowerOfTenTable.large_powers[kLargePowerCount - 1];
  return chain;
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
  const auto mantissa = static_cast<std::int64_t>(literal.mantissa);
  if (scale == 0) return ApplySign(literal.negative, ExtendedFromInt64(mantissa));
  // M x R or M / R with R = ScaleByPowerOfTen(1, |scale|), in one call.
  const PowerOfTenChain chain = ChainOfPowerOfTen(scale > 0 ? scale : -scale);
  // Near the bottom the divisor may be infinity, and the quotient 0.
  const Extended magnitude =
      scale > 0 ? ExtendedMultiplyByProduct(mantissa, chain.small_power, chain.factors, chain.count)
                : ExtendedDivideByProduct(mantissa, chain.small_power, chain.factors, chain.count);
  return ApplySign(literal.negative, magnitude);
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

// A decimal literal with at most eight bytes behind its sign has at most
// eight digits: M < 10^8 takes them all, leading zeros included (they add
// nothing), and with f digits behind the point the value is M / 10^f, the
// power exact (f <= 7). That is what the full reader computes from M, N and
// P. An exponent letter sends the literal to the full reader.
constexpr std::ptrdiff_t kShortDecimalBytes = 8;

[[gnu::noinline]] Extended ReadDecimalInFull(Cursor cursor) {
  return DecimalValue(ScanDecimalNumber(cursor));
}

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

[[gnu::noinline]] Extended DecimalNumberValue(const Cursor whole) {
  Cursor cursor = whole;
  const unsigned char sign = *cursor.at;
  const bool negative = sign == '-';
  if (sign == '-' || sign == '+') ++cursor.at;
  if (cursor.end - cursor.at > kShortDecimalBytes) return ReadDecimalInFull(whole);

  std::uint32_t mantissa = 0;
  TakeShortDigits(cursor, mantissa);
  int fraction_digits = 0;
  if (cursor.Peek() == '.') {
    const unsigned char* const fraction = ++cursor.at;
    TakeShortDigits(cursor, mantissa);
    fraction_digits = static_cast<int>(cursor.at - fraction);
  }
  const unsigned char letter = cursor.Peek() | 0x20;  // "E" and "e", "D" and "d" alike
  if (letter == 'e' || letter == 'd') return ReadDecimalInFull(whole);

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

// The text as a radix literal, starting at "&". Each form of literal has a
// function of its own, which NumberFromText jumps to: the registers that
// one form needs are saved by that form alone.
[[gnu::noinline]] Extended RadixNumberValue(Cursor cursor) {
  ++cursor.at;  // "&"
  // The letter and 1 to 16 bytes behind it, told by one comparison: the
  // difference wraps around below 2.
  const auto bytes_from_letter = static_cast<std::size_t>(cursor.end - cursor.at);
  if (bytes_from_letter - 2 < kShortHexadecimalBytes && (cursor.at[0] | 0x20) == 'h') {
    return ExtendedFromInt64(ShortHexadecimalResult(cursor.at + 1, cursor.end));
  }
  const unsigned char letter = cursor.Peek();
  // Octal unless a base letter says otherwise; any other character is the
  // first digit candidate.
  unsigned shift = kBaseLetterShifts[letter];
  if (shift != 0) {
    ++cursor.at;
  } else {
    shift = 3;
  }
  return RadixDigitsValue(cursor, shift);
}

}  // namespace

Extended NumberFromText(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  // Blanks first; the first other byte tells the form.
  for (const unsigned char* at = begin; at != end; ++at) {
    if (*at == '&') return RadixNumberValue(Cursor{at, end});
    if (!IsBlank(*at)) return DecimalNumberValue(Cursor{at, end});
  }
  return kPositiveZero;
}

Extended NumberFromPrefixedText(std::string_view prefix, std::string_view text) {
  if (prefix.empty()) return NumberFromText(text);
  // Behind "&" and its base letter the text's first byte is the first digit
  // candidate: no blank is skipped, and the letter names the radix.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned shift = kBaseLetterShifts[static_cast<unsigned char>(prefix.back())];
  return RadixDigitsValue(Cursor{begin, begin + text.size()}, shift);
}

std::int32_t ValueFromNumber(Extended x) {
  // The low 32 bits, read as signed (modulo 2^32 in C++20).
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ExtendedToInt64(x)));
}

Extended ScaleByPowerOfTen(Extended x, int n) {
  PowerOfTenChain chain = ChainOfPowerOfTen(n);
  // Beyond 10^4096, x takes T9 first; the chain holds it last.
  if (n > kLargestStep) x = ExtendedMultiply(x, *chain.factors[--chain.count]);
  // The product alone, rounded step by step (its factor 1 changes nothing).
  const Extended power =
      ExtendedMultiplyByProduct(1, chain.small_power, chain.factors, chain.count);
  // Decimal literals scale 1, and 1 x p is p: no rounding to do.
  return x == kOne ? power : ExtendedMultiply(x, power);
}
