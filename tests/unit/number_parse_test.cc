// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// Reading number literals into extended reals and reducing them to Values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "convert/extended.h"
#include "extended_testing.h"

using namespace std::string_literals;

namespace {

const Extended kPlusZero{0, 0};
const Extended kMinusZero{0, kSignBit};
const Extended kTwoTo127 = Biased(kIntegerBit, 127);

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// Radix literals are exact integers: the real is compared bit for bit with
// the integer's extended real.
struct RadixCase {
  std::string text;
  std::int64_t real;
  std::int32_t value;
};

void ExpectRadix(const std::vector<RadixCase>& cases) {
  for (const RadixCase& c : cases) {
    const Extended real = NumberFromText(c.text);
    EXPECT_EQ(real, ExtendedFromInt64(c.real)) << '"' << c.text << '"';
    EXPECT_EQ(ValueFromNumber(real), c.value) << '"' << c.text << '"';
  }
}

// Decimal literals: the real is the correctly rounded value of `real`.
// That holds for every text whose value takes one rounding: a power of ten
// up to 10^27 is exact, so M x 10^s or M / 10^s rounds once.
struct DecimalCase {
  std::string text;
  std::string real;
  std::int32_t value;
};

void ExpectDecimal(const std::vector<DecimalCase>& cases) {
  for (const DecimalCase& c : cases) {
    const Extended real = NumberFromText(c.text);
    EXPECT_EQ(real, Nearest(c.real)) << '"' << c.text << '"';
    EXPECT_EQ(ValueFromNumber(real), c.value) << '"' << c.text << '"';
  }
}

}  // namespace

TEST(NumberParseRadix, BaseLettersDigitsAndTheirEnd) {
  ExpectRadix({
      {"&B1010", 10, 10},
      {"&b1010", 10, 10},
      {"&O17", 15, 15},
      {"&Q17", 15, 15},
      {"&o17", 15, 15},
      {"&q17", 15, 15},
      {"&17", 15, 15},  // no letter: octal
      {"&Hff", 255, 255},
      {"&hFF", 255, 255},
      {"&habcdef", 11259375, 11259375},
      {"&H0123456789", 0x123456789LL, 0x23456789},
      {"&H1G", 1, 1},
      {"&B102", 2, 2},
      {"&B1A", 1, 1},
      {"&O78", 7, 7},
      {"&7", 7, 7},
      {"&H1 &", 1, 1},
      {" &H10", 16, 16},
      {" \t\n&H10", 16, 16},
      {"&H12\0"s "34", 0x12, 0x12},
  });
}

TEST(NumberParseRadix, NoDigitGivesZero) {
  ExpectRadix({
      {"&HG", 0, 0},
      {"&O8", 0, 0},
      {"&8", 0, 0},
      {"&x1", 0, 0},
      {"&", 0, 0},
      {"&H", 0, 0},
      {"&B2", 0, 0},
      {"&H-1", 0, 0},
      {"&H 1", 0, 0},
      {"&H.1", 0, 0},
      {"&&H1", 0, 0},
      {"&H\xC1", 0, 0},
  });
}

TEST(NumberParseRadix, WidthRules) {
  ExpectRadix({
      {"&H7FFF", 32767, 32767},
      {"&H8000", -32768, -32768},
      {"&H8000%", -32768, -32768},
      {"&HFFFF", -1, -1},
      {"&HFFFF%", -1, -1},
      {"&H0FFFF", 65535, 65535},
      {"&HFFFF&", 65535, 65535},
      {"&HFFFF&&", 65535, 65535},
      {"&HFFFF&&&", 65535, 65535},
      {"&HFFFF?", 65535, 65535},
      {"&HFFFF????", 65535, 65535},
      {"&H8000??", 32768, 32768},
      {"&H8000???", 32768, 32768},
      {"&H10000", 65536, 65536},
      {"&H80000000", -2147483648LL, INT32_MIN},
      {"&H80000000&", -2147483648LL, INT32_MIN},
      {"&H80000000?", 2147483648LL, INT32_MIN},
      {"&HFFFFFFFF", -1, -1},
      {"&HFFFFFFFF&", -1, -1},
      {"&HFFFFFFFF& ", -1, -1},  // "&" and a blank is no "&&"
      {"&H0FFFFFFFF", 4294967295LL, -1},
      {"&HFFFFFFFF&&", 4294967295LL, -1},
      {"&H100000000", 4294967296LL, 0},
      {"&H100000000&", 4294967296LL, 0},
      {"&HFFFFFFFFFFFFFFFF", -1, -1},
      {"&HFFFFFFFFFFFFFFFF&&", -1, -1},
      {"&H7FFFFFFFFFFFFFFF", INT64_MAX, -1},
      {"&H7FFFFFFFFFFFFFFF?", INT64_MAX, -1},
      {"&H8000000000000000", INT64_MIN, 0},
      {"&H00008000000000000000", INT64_MIN, 0},
      {"&H8000000000000000?", 0, 0},
      {"&HFFFFFFFFFFFFFFFF?", 0, 0},
      {"&B" + Repeat('1', 16), -1, -1},
      {"&B" + Repeat('1', 17), 131071, 131071},
      {"&B" + Repeat('1', 64), -1, -1},
      {"&O177777", -1, -1},
      {"&177777", -1, -1},
      {"&O0177777", 65535, 65535},
      {"&O37777777777", -1, -1},
      {"&O1777777777777777777777", -1, -1},  // 22 digits, the first a 1
  });
}

TEST(NumberParseRadix, MoreThan64SignificantBitsGiveZero) {
  ExpectRadix({
      {"&H10000000000000000", 0, 0},
      {"&H10000000000000000?", 0, 0},
      {"&HFFFFFFFFFFFFFFFFF&&", 0, 0},
      {"&B" + Repeat('1', 65), 0, 0},
      {"&O2000000000000000000000", 0, 0},
      {"&H" + Repeat('F', 17) + "G", 0, 0},
      // Leading zeros never overflow.
      {"&H" + Repeat('0', 20) + "1", 1, 1},
      {"&B0" + Repeat('1', 64), -1, -1},
      {"&O0001777777777777777777777", -1, -1},
  });
}

TEST(NumberParseDecimal, SignsPointsAndBlanks) {
  ExpectDecimal({
      {"255", "255", 255},
      {"-5", "-5", -5},
      {"+7", "7", 7},
      {" 42", "42", 42},
      {"42 ", "42", 42},
      {"\t42", "42", 42},
      {"\n \t42", "42", 42},
      {"\r42", "0", 0},
      {"\v42", "0", 0},
      {"\f42", "0", 0},
      {"4 2", "4", 4},
      {"- 5", "-0", 0},
      {"2.5", "2.5", 2},
      {"3.5", "3.5", 4},
      {"-2.5", "-2.5", -2},
      {"-3.5", "-3.5", -4},
      {"0.5", "0.5", 0},
      {".5", "0.5", 0},
      {"1.5", "1.5", 2},
      {"5.", "5", 5},
      {"007", "7", 7},
      {"000.0012E3", "1.2", 1},
      {"1.2.3", "1.2", 1},
      {"12abc", "12", 12},
      {"1,000", "1", 1},
      {"5%", "5", 5},
      {"5&", "5", 5},
      {"5?", "5", 5},
      {"5#", "5", 5},
      {"5!", "5", 5},
      {"4\xB5" "2", "4", 4},
      {"12\0"s "34", "12", 12},
      {"abc", "0", 0},
      {"", "0", 0},
      {"   ", "0", 0},
      {".", "0", 0},
      {"+", "0", 0},
      {"+-5", "0", 0},
      {"0", "0", 0},
      {"+0.000", "0", 0},
  });
}

TEST(NumberParseDecimal, ExponentLetters) {
  ExpectDecimal({
      {"1E3", "1000", 1000},
      {"1e3", "1000", 1000},
      {"1d3", "1000", 1000},
      {"1D3", "1000", 1000},
      {"1E+3", "1000", 1000},
      {"1.5e1", "15", 15},
      {"0.000123E7", "1230", 1230},
      {"12E-3", "0.012", 0},
      {"25E-1", "2.5", 2},
      {"1E", "1", 1},
      {"1E-", "1", 1},
      {"1E+-5", "1", 1},
      {"1E5.5", "100000", 100000},
      {"1EE5", "1", 1},
      {"1F3", "1", 1},
      {".E5", "0", 0},
      {"E5", "0", 0},
      {"1E18", "1e18", -1486618624},
      {"1E19", "1e19", 0},
      {"5E-1", "0.5", 0},
      {"15E-1", "1.5", 2},
  });
}

TEST(NumberParseDecimal, IntegerRangeOfTheValue) {
  ExpectDecimal({
      {"2147483647", "2147483647", INT32_MAX},
      {"2147483648", "2147483648", INT32_MIN},
      {"4294967295", "4294967295", -1},
      {"4294967296", "4294967296", 0},
      {"-2147483648", "-2147483648", INT32_MIN},
      {"-2147483649", "-2147483649", INT32_MAX},
      {"9007199254740993", "9007199254740993", 1},
      // The 19th digit is cut, not rounded.
      {"9223372036854775807", "9223372036854775800", -8},
      {"-9223372036854775808", "-9223372036854775800", 8},
      {"9223372036854775799", "9223372036854775790", -18},
      {"999999999999999999", "999999999999999999", -1486618625},
      {"9999999999999999999", "9999999999999999990", 0},
      {"123456789.987654321", "123456789.987654321", 123456790},
      {"123456789.987654321999", "123456789.987654321", 123456790},
      {"123456789012345678901234", "123456789012345678000000", 0},
      {"0.1234567890123456789", "0.123456789012345678", 0},
  });
}

TEST(NumberParseDecimal, RangeLimitsAndSaturation) {
  ExpectDecimal({
      {"1E4932", "170141183460469231731687303715884105728", 0},  // 2^127
      {"-1E4932", "-170141183460469231731687303715884105728", 0},
      {"1E65540", "170141183460469231731687303715884105728", 0},
      {"1E99999999", "170141183460469231731687303715884105728", 0},
      {"0.1E4933", "170141183460469231731687303715884105728", 0},
      {"1E-5000", "0", 0},
      {"-1E-5000", "-0", 0},
      {"0.001E-4931", "0", 0},  // K = -4933
      {"1E-99999999", "0", 0},
      // The exponent is held at 9999 before it meets the point's place.
      {Repeat('1', 12000) + "E-12000", "1.11111111111111111e2000", 0},
      {"0." + Repeat('0', 12000) + "1E12000", "1e-2002", 0},
      {"0E5000", "0", 0},
      {"-0E5000", "-0", 0},
      {"000E-5000", "0", 0},
  });
}

TEST(NumberParseDecimal, NegativeZeroKeepsItsSign) {
  for (const std::string text : {"-", "--5", "-&H1", "-0", "-0.0E5", "-.", "-abc", "-1E-5000",
                                 "-0.001E-4931"}) {
    EXPECT_EQ(NumberFromText(text), kMinusZero) << '"' << text << '"';
    EXPECT_EQ(ValueFromNumber(NumberFromText(text)), 0) << '"' << text << '"';
  }
  for (const std::string text : {"0", "+0", "", "&H0", "&H-0", "1E-5000"}) {
    EXPECT_EQ(NumberFromText(text), kPlusZero) << '"' << text << '"';
  }
}

TEST(NumberParseDecimal, EveryScaleIsTheMantissaTimesOrOverTheScaling) {
  // A decimal literal is M x R or M / R, R = ScaleByPowerOfTen(1, |s|),
  // rounded once more: at every scale of the range. "<M>E<s>" has the
  // scale s.
  const Extended one = ExtendedFromInt64(1);
  const std::int64_t mantissas[] = {1, 7, 123456789012345678, 999999999999999999};
  for (const std::int64_t m : mantissas) {
    const int digits = static_cast<int>(std::to_string(m).size());
    for (int scale = -4932 - digits; scale < 4933 - digits; ++scale) {
      if (scale == 0) continue;
      const std::string text = std::to_string(m) + "E" + std::to_string(scale);
      const Extended steps =
          scale > 0 ? ExtendedMultiply(ExtendedFromInt64(m), ScaleByPowerOfTen(one, scale))
                    : ExtendedDivide(ExtendedFromInt64(m), ScaleByPowerOfTen(one, -scale));
      ASSERT_EQ(NumberFromText(text), steps) << '"' << text << '"';
    }
  }
}

TEST(NumberParseDecimal, LargeScalesRoundAfterEachPowerOfTenFactor) {
  // Expected bits from exact rational arithmetic that rounds after every
  // step: each factor of the power of ten, then M times or divided by it.
  struct Case {
    std::string text;
    Extended real;
  };
  const Case cases[] = {
      // One bit off the correctly rounded value, as the steps make it.
      {"1E33", {0xC5371912364CE306u, 0x406C}},
      {"1E-30", {0xA2425FF75E14FC31u, 0x3F9B}},
      {"1E4096", {0xC46052028A20979Bu, 0x7525}},  // T9 itself
      {"1E4500", {0xCC910E78664E5137u, 0x7A63}},
      {"999999999999999999E4914", {0xD72CB2A95C7EF6BEu, 0x7FFE}},
      {"1E4931", {0xAC23C22116CBF8A4u, 0x7FFB}},
      {"99E4930", {0xD505D9D5BF6936E5u, 0x7FFE}},
      {"1E-4931", {0xBE5B66ECBCE0B7B1u, 0x0002}},
      {"1.5E300", {0x8F596B3002C1A5E2u, 0x43E4}},
      {"-1.5E300", {0x8F596B3002C1A5E2u, 0xC3E4}},
      // Subnormal: below 2^-16382 the significand loses its integer bit.
      {"1E-4932", {0x261247C8F29357F0u, 0x0000}},
      // 10^4950 is beyond the range, infinity, and the quotient 0.
      {"123456789012345678E-4950", {0, 0}},
      {"-123456789012345678E-4950", {0, kSignBit}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.real) << '"' << c.text << '"';
    EXPECT_EQ(ValueFromNumber(NumberFromText(c.text)), 0) << '"' << c.text << '"';
  }
  EXPECT_NE(NumberFromText("1E33"), Nearest("1e33"));
}

// Fractions that binary holds exactly, and neighbours that it does not:
// each is M / 10^f rounded once.
TEST(NumberParseShortText, ExactFractionsAndTheirNeighbours) {
  ExpectDecimal({
      {"0.5", "0.5", 0},
      {"0.25", "0.25", 0},
      {"0.125", "0.125", 0},
      {"-12.375", "-12.375", -12},
      {"-0.75", "-0.75", -1},
      {"1234567.5", "1234567.5", 1234568},
      {"0.0000005", "0.0000005", 0},  // 5 / 10^7: 5^7 does not divide 5
      {"0.0078125", "0.0078125", 0},  // 78125 / 10^7 = 2^-7
      {"9.765625", "9.765625", 10},   // 9765625 / 10^6 = 5^10 / 10^6
      {"0.1", "0.1", 0},
      {"2.55", "2.55", 3},
      {"99999.99", "99999.99", 100000},
  });
}

TEST(NumberParseLongText, MegabytesOfDigitsAreReadInOnePass) {
  const std::size_t kMegabyte = 1 << 20;
  // All the digits count in N and P: 10^1048576 is far beyond the range.
  EXPECT_EQ(NumberFromText(Repeat('7', kMegabyte)), kTwoTo127);
  EXPECT_EQ(NumberFromText("-" + Repeat('7', kMegabyte)), ExtendedNegate(kTwoTo127));
  // Behind the point only the first 18 digits matter.
  EXPECT_EQ(NumberFromText("0." + Repeat('1', kMegabyte)), Nearest("0.111111111111111111"));
  EXPECT_EQ(NumberFromText("3." + Repeat('1', kMegabyte) + "E2"),
            Nearest("311.111111111111111"));
  // An exponent of a megabyte of digits is held at 9999.
  EXPECT_EQ(NumberFromText("1E" + Repeat('9', kMegabyte)), kTwoTo127);
  EXPECT_EQ(NumberFromText("1E-" + Repeat('9', kMegabyte)), kPlusZero);
  EXPECT_EQ(NumberFromText(Repeat('0', kMegabyte) + "E99"), kPlusZero);
  EXPECT_EQ(NumberFromText("&H" + Repeat('0', kMegabyte) + "FFFF&"), ExtendedFromInt64(65535));
  EXPECT_EQ(NumberFromText("&B" + Repeat('1', kMegabyte)), kPlusZero);
  EXPECT_EQ(NumberFromText(Repeat(' ', kMegabyte) + "42"), ExtendedFromInt64(42));
}

TEST(NumberParseLongText, RunsEndAtTheFirstOtherByteWhereverItStands) {
  // Runs of digits and zeros of every length up to 17 end at the byte
  // behind them; the bytes chosen lie just beside "0" to "9", or are bytes
  // of 128 and above, or the byte 0.
  const std::string enders = ":;?/,\xFA\xFF"s + '\0';
  for (const char ender : enders) {
    for (std::size_t run = 0; run <= 17; ++run) {
      std::string tail(1, ender);
      tail += Repeat('3', 20);
      const std::string shown = "run " + std::to_string(run) + " ender " +
                                std::to_string(static_cast<unsigned char>(ender));
      std::int64_t twos = 0;
      std::int64_t nine_and_zeros = 9;
      for (std::size_t i = 0; i < run; ++i) {
        twos = twos * 10 + 2;
        nine_and_zeros *= 10;
      }
      EXPECT_EQ(NumberFromText(Repeat('2', run) + tail), ExtendedFromInt64(twos)) << shown;
      EXPECT_EQ(NumberFromText('9' + Repeat('0', run) + tail), ExtendedFromInt64(nine_and_zeros))
          << shown;
      EXPECT_EQ(NumberFromText(Repeat('0', run) + tail), kPlusZero) << shown;
      EXPECT_EQ(NumberFromText("0." + Repeat('0', run) + tail), kPlusZero) << shown;
      EXPECT_EQ(NumberFromText("&H" + Repeat('0', run) + tail), kPlusZero) << shown;
      EXPECT_EQ(NumberFromText("1E" + Repeat('0', run) + tail), ExtendedFromInt64(1)) << shown;
    }
  }
}

// A run of digits or of zeros ends at the first byte that is none, whatever
// that byte is and wherever it stands. Each run below holds one wrong byte,
// put at each place in turn, in runs of every length up to 72, and then at
// the same place of every eight bytes. Where the run must end is found here
// byte by byte; the value read tells where the reader ended it.
std::size_t DigitsFrom(std::string_view text, std::size_t at) {
  std::size_t count = 0;
  while (at + count < text.size() && text[at + count] >= '0' && text[at + count] <= '9') ++count;
  return count;
}

std::size_t ZerosFrom(std::string_view text, std::size_t at) {
  std::size_t count = 0;
  while (at + count < text.size() && text[at + count] == '0') ++count;
  return count;
}

struct WrongByte {
  char byte;
  const char* what;
};

constexpr std::size_t kLongestRun = 72;

// Calls check(run, shown) for the run as it is, then for the run with each
// wrong byte at each of its first `places` places in turn, and then at the
// same place of every eight bytes.
template <typename Check>
void WithAWrongByteInEachPlace(const std::string& run, std::size_t places,
                               const std::vector<WrongByte>& wrong_bytes, const Check& check) {
  constexpr std::size_t kWord = 8;
  const std::string length = "run of " + std::to_string(places) + ", ";
  check(run, length + "no wrong byte");
  for (const WrongByte& wrong : wrong_bytes) {
    for (std::size_t place = 0; place < places; ++place) {
      std::string changed = run;
      changed[place] = wrong.byte;
      check(changed, length + wrong.what + " at " + std::to_string(place));
    }
    for (std::size_t place = 0; place < kWord && place + kWord < places; ++place) {
      std::string changed = run;
      for (std::size_t at = place; at < places; at += kWord) changed[at] = wrong.byte;
      check(changed, length + wrong.what + " at " + std::to_string(place) + " of every word");
    }
  }
}

// Bytes that are no digit: beside "0" to "9", digits with one bit changed,
// bytes near the digits' codes, and the usual others.
const std::vector<WrongByte> kNoDigits = {
    {'/', "'/' (just below 0)"},         {':', "':' (just above 9)"},
    {'*', "'*' (0x2A, plus 6 is 0x30)"}, {'?', "'?' (0x3F)"},
    {'\0', "NUL"},                       {' ', "a blank"},
    {'\t', "a tab"},                     {'\x80', "0x80"},
    {'\xFF', "0xFF"},                    {'\xFA', "0xFA (plus 6 carries)"},
    {'\xB5', "0xB5 ('5' with bit 7)"},   {'u', "'u' ('5' with bit 6)"},
    {'\x15', "0x15 ('5' without bit 5)"},
};

TEST(NumberParseLongText, DigitRunsEndAtAWrongByteInEachPlace) {
  // Eighteen digits fill M; the digits behind them are only counted, each
  // one more power of ten. The run's digits go through
  // 0 to 9 at each place.
  const std::string significant(18, '1');
  for (std::size_t length = 1; length <= kLongestRun; ++length) {
    std::string run;
    for (std::size_t i = 0; i < length; ++i) run += static_cast<char>('0' + (3 * i + length) % 10);
    const auto check = [&](const std::string& changed, const std::string& shown) {
      const std::size_t digits = DigitsFrom(changed, 0);
      const Extended expected = NumberFromText(significant + "E" + std::to_string(digits));
      for (const std::size_t blanks : {0, 1, 3, 7}) {
        EXPECT_EQ(NumberFromText(Repeat(' ', blanks) + significant + changed), expected)
            << shown << ", " << blanks << " blanks";
      }
    };
    WithAWrongByteInEachPlace(run, length, kNoDigits, check);
  }
}

// The value of "0." and the run, read from a text with no run of zeros:
// the run's leading zeros only move the point, so the same
// significant digits (the first 18 are kept) with the first one before the
// point and the zeros taken into the exponent give the same M, N and power
// of ten.
Extended FractionValue(std::string_view run) {
  const std::size_t zeros = ZerosFrom(run, 0);
  const std::size_t digits = DigitsFrom(run, zeros);
  if (digits == 0) return kPlusZero;
  const std::string kept(run.substr(zeros, std::min<std::size_t>(digits, 18)));
  return NumberFromText(kept.substr(0, 1) + "." + kept.substr(1) + "E-" +
                        std::to_string(zeros + 1));
}

TEST(NumberParseLongText, ZeroRunsEndAtAWrongByteInEachPlace) {
  // Behind "0.": the bytes that are no digit, the digits beside "0", and
  // "0" with one bit changed.
  std::vector<WrongByte> no_zeros = kNoDigits;
  no_zeros.insert(no_zeros.end(), {{'1', "'1' (just above 0)"},
                                   {'9', "'9'"},
                                   {'2', "'2' ('0' with bit 1)"},
                                   {'8', "'8' ('0' with bit 3)"},
                                   {'\xB0', "0xB0 ('0' with bit 7)"},
                                   {'p', "'p' ('0' with bit 6)"},
                                   {'\x10', "0x10 ('0' without bit 5)"}});
  // A radix literal's leading zeros: bytes just outside each radix's digits
  // and the width suffixes, none of them a digit of the radix.
  const std::vector<WrongByte> outside_hexadecimal = {
      {'/', "'/' (just below 0)"},  {':', "':' (just above 9)"},
      {'@', "'@' (just below A)"},  {'G', "'G' (just above F)"},
      {'`', "'`' (just below a)"},  {'g', "'g' (just above f)"},
      {'&', "'&'"},                 {'?', "'?'"},
      {'%', "'%'"},                 {'\0', "NUL"},
      {' ', "a blank"},             {'\x80', "0x80"},
      {'\xFF', "0xFF"},             {'\xB0', "0xB0 ('0' with bit 7)"},
      {'p', "'p' ('0' with bit 6)"}};
  std::vector<WrongByte> outside_octal = outside_hexadecimal;
  outside_octal.insert(outside_octal.end(), {{'8', "'8' (just above 7)"}, {'9', "'9'"}});
  std::vector<WrongByte> outside_binary = outside_hexadecimal;
  outside_binary.insert(outside_binary.end(), {{'2', "'2' (just above 1)"}, {'9', "'9'"}});
  const struct {
    std::string prefix;
    const std::vector<WrongByte>& wrong_bytes;
  } radixes[] = {{"&H", outside_hexadecimal}, {"&O", outside_octal}, {"&B", outside_binary}};

  for (std::size_t length = 1; length <= kLongestRun; ++length) {
    // The "1" behind the zeros counts only when the run reaches it.
    const std::string run = Repeat('0', length) + "1";
    const auto check_fraction = [&](const std::string& changed, const std::string& shown) {
      const Extended expected = FractionValue(changed);
      for (const std::size_t blanks : {0, 1, 3, 7}) {
        EXPECT_EQ(NumberFromText(Repeat(' ', blanks) + "0." + changed), expected)
            << shown << ", " << blanks << " blanks";
      }
    };
    WithAWrongByteInEachPlace(run, length, no_zeros, check_fraction);
    // Leading zeros, then a byte that is no digit of the radix: 0.
    for (const auto& radix : radixes) {
      const auto check_radix = [&](const std::string& changed, const std::string& shown) {
        const Extended expected = ExtendedFromInt64(ZerosFrom(changed, 0) == length ? 1 : 0);
        EXPECT_EQ(NumberFromText(radix.prefix + changed), expected) << radix.prefix << ' ' << shown;
        EXPECT_EQ(NumberFromPrefixedText(radix.prefix, changed), expected)
            << radix.prefix << ' ' << shown;
      };
      WithAWrongByteInEachPlace(run, length, radix.wrong_bytes, check_radix);
    }
  }
}

TEST(NumberParseLongText, LeadingZerosOnlyMoveThePoint) {
  EXPECT_EQ(NumberFromText(Repeat('0', 40000) + "123"), ExtendedFromInt64(123));
  EXPECT_EQ(NumberFromText(Repeat('0', 40000) + "123.5E1"), ExtendedFromInt64(1235));
  // 0.(4000 zeros)15 = 15 / 10^4002; K = -4000 is still in the range.
  EXPECT_EQ(NumberFromText("0." + Repeat('0', 4000) + "15"),
            (Extended{0xBB7CF10792433A1Au, 0x0C14}));
  EXPECT_EQ(NumberFromText("0." + Repeat('0', 40000) + "5"), kPlusZero);
  EXPECT_EQ(NumberFromText("0." + Repeat('0', 40000) + "5E9999"), kPlusZero);
  EXPECT_EQ(NumberFromText("0." + Repeat('0', 9000) + "5E9000"), Nearest("0.5"));
}

TEST(NumberParseLongText, TheLongestCommandLineValue) {
  const std::size_t kLongest = 32767;
  const std::string radix = "&H" + Repeat('0', kLongest - 7) + "FFFF&";
  ASSERT_EQ(radix.size(), kLongest);
  EXPECT_EQ(NumberFromText(radix), ExtendedFromInt64(65535));
  const std::string decimal = Repeat(' ', kLongest - 4) + "-2.5";
  ASSERT_EQ(decimal.size(), kLongest);
  EXPECT_EQ(NumberFromText(decimal), Nearest("-2.5"));
  EXPECT_EQ(ValueFromNumber(NumberFromText(decimal)), -2);
  const std::string digits = "1." + Repeat('9', kLongest - 2);
  EXPECT_EQ(NumberFromText(digits), Nearest("1.99999999999999999"));
  EXPECT_EQ(ValueFromNumber(NumberFromText(digits)), 2);
}

// The main routine keeps the base prefix apart from the value text, which
// stays in the command tail: the two must read as the text they join to.
TEST(NumberParsePrefixed, ReadsAsThePrefixJoinedToTheText) {
  const std::vector<std::string> texts = {
      "", "ff", "FFFF", "FFFF&", "0FFFF", "FFFF?", "8000??", "FFFFFFFF&&", "1G", "G", "-1",
      " 1", "1010", "102", "17", "8", "1%", "&H10", "H10", "h1", "12345678901234567",
      Repeat('0', 40) + "1", "1" + Repeat('0', 64), Repeat('F', 16), Repeat('F', 17),
      "255", "-5", " 42", "\t42", "2.5", "1E3", "abc", "1E4932", std::string("7\0" "1", 3)};
  for (const std::string prefix : {"&B", "&O", "&H", ""}) {
    for (const std::string& text : texts) {
      EXPECT_EQ(NumberFromPrefixedText(prefix, text), NumberFromText(prefix + text))
          << '"' << prefix << text << '"';
    }
  }
  EXPECT_EQ(NumberFromPrefixedText("&H", "ff"), ExtendedFromInt64(255));
  EXPECT_EQ(NumberFromPrefixedText("&H", Repeat('0', 1 << 20) + "FFFF&"), ExtendedFromInt64(65535));
  // The text's own bytes are read, and none behind them.
  const std::string digits = "1012";
  EXPECT_EQ(NumberFromPrefixedText("&B", std::string_view(digits).substr(0, 3)), ExtendedFromInt64(5));
}

TEST(NumberParseValue, RoundsTiesToEvenAndKeepsTheLow32Bits) {
  struct Case {
    std::string x;  // exact in the extended format
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"-2.5", -2},
      {"-1.5", -2},
      {"2147483647.5", INT32_MIN},  // 2^31, even
      {"2147483646.5", 2147483646},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"9223372036854775807", -1},    // 2^63 - 1
      {"9223372036854775807.5", 0},   // rounds to 2^63: out of range
      {"-9223372036854775808", 0},    // -2^63
      {"9223372041149743104", 0},     // 2^63 + 2^32
      {"170141183460469231731687303715884105728", 0},  // 2^127
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueFromNumber(Nearest(c.x)), c.value) << c.x;
  }
}
