// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The value parser on arbitrary bytes: NumberFromText and ValueFromNumber
// never fail, read nothing outside the text, and keep these properties:
// - blanks in front of a number change nothing, and neither do a zero byte
//   (byte 0 ends every literal) or blanks behind the text;
// - a sign in front of a decimal literal negates it exactly;
// - a base prefix kept apart from the text reads as the two joined;
// - a plain decimal literal with at most 18 significant digits and a scale
//   of at most 27 decimal places is the correctly rounded extended real,
//   as the tests' exact Nearest computes it.
// Built with extended_both_paths.cc, every arithmetic step also runs on the
// x87 unit and in software, which must agree bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "convert/extended.h"
#include "extended_testing.h"
#include "fuzz_check.h"
#include "platform/fpu.h"

// The arithmetic on raw operands taken from the input, when both paths exist.
void CheckArithmeticAgreement(const std::uint8_t* data, std::size_t size);

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest text a value can be: it comes from a command line.
constexpr std::size_t kLongestText = 32767;

std::string Describe(std::string_view text) {
  std::string shown;
  for (unsigned char c : text.substr(0, 200)) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown;
}

void ExpectSame(Extended got, Extended expected, const char* property, std::string_view text) {
  if (got == expected) return;
  FuzzFailure("%s fails for \"%s\": got {0x%016llX, 0x%04X}, expected {0x%016llX, 0x%04X}",
              property, Describe(text).c_str(), static_cast<unsigned long long>(got.significand),
              got.sign_exponent, static_cast<unsigned long long>(expected.significand),
              expected.sign_exponent);
}

// A cursor over a text for the shape test below.
struct Scan {
  std::string_view text;
  std::size_t at = 0;

  bool Take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  bool TakeDigit(int* digit) {
    if (at < text.size() && IsDigit(text[at])) {
      *digit = text[at++] - '0';
      return true;
    }
    return false;
  }
};

// Digits with at most one point: counts the significant digits and the
// place of the point relative to the first of them.
bool ScanMantissa(Scan& scan, long* significant, long* point_place) {
  bool seen_point = false;
  bool seen_digit = false;
  for (;;) {
    int digit = 0;
    if (scan.TakeDigit(&digit)) {
      seen_digit = true;
      if (*significant == 0 && digit == 0) {
        if (seen_point) --*point_place;
        continue;
      }
      ++*significant;
      if (!seen_point) ++*point_place;
    } else if (seen_point || !scan.Take('.')) {
      return seen_digit;
    } else {
      seen_point = true;
    }
  }
}

// "E" or "e", an optional sign and one to four digits (clear of the hold at
// 9999); no exponent at all is 0.
bool ScanExponent(Scan& scan, long* exponent) {
  if (!scan.Take('E') && !scan.Take('e')) return true;
  const bool negative = scan.Take('-');
  if (!negative) scan.Take('+');
  int count = 0;
  for (int digit = 0; scan.TakeDigit(&digit); ++count) {
    if (count < 4) *exponent = *exponent * 10 + digit;
  }
  if (negative) *exponent = -*exponent;
  return count >= 1 && count <= 4;
}

// The whole text is [sign] digits [. digits] [E [sign] digits] with at most
// 18 significant digits and a scale (the power of ten M is multiplied by) of
// at most 27 places either way: then one rounding gives the result, as in
// Nearest. Exponent letters other than "E"/"e" are left to the other checks.
bool IsPlainShortDecimal(std::string_view text) {
  Scan scan{text};
  if (!scan.Take('+')) scan.Take('-');
  long significant = 0;
  long point_place = 0;
  long exponent = 0;
  if (!ScanMantissa(scan, &significant, &point_place) || !ScanExponent(scan, &exponent)) return false;
  if (scan.at != text.size() || significant > 18) return false;
  const long scale = point_place + exponent - significant;
  return significant == 0 || (scale >= -27 && scale <= 27);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  LoadFloatingPointControlWord(kExtendedControlWord);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckArithmeticAgreement(data, size);
  if (size > kLongestText) return 0;
  // The text is the input's own memory, so reading past it is caught.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Extended number = NumberFromText(text);
  const std::int32_t value = ValueFromNumber(number);
  (void)value;

  ExpectSame(NumberFromText(" \t\n" + std::string(text)), number, "leading blanks", text);
  ExpectSame(NumberFromText(std::string(text) + '\0' + "123"), number, "a zero byte behind", text);
  ExpectSame(NumberFromText(std::string(text) + std::string(24, ' ')), number, "blanks behind", text);
  if (!text.empty() && (IsDigit(text[0]) || text[0] == '.')) {
    ExpectSame(NumberFromText("-" + std::string(text)), ExtendedNegate(number), "a minus sign", text);
    ExpectSame(NumberFromText("+" + std::string(text)), number, "a plus sign", text);
  }
  for (const std::string_view prefix : {"&B", "&O", "&H", ""}) {
    ExpectSame(NumberFromPrefixedText(prefix, text), NumberFromText(std::string(prefix) + std::string(text)),
               "the prefix kept apart", text);
  }
  if (IsPlainShortDecimal(text)) {
    ExpectSame(number, Nearest(text), "correct rounding", text);
  }
  return 0;
}
