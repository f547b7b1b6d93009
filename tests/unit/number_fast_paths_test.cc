// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The lean paths for short literals against the general readers, each
// called directly: every text must read the same both ways, bit for bit.
// The texts take every length up to a few bytes beyond each lean path's
// limit, so that the limit itself is tested wherever it is set.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.h"
#include "convert/extended.h"
#include "convert/number_scan.h"
#include "extended_testing.h"

using namespace std::string_literals;

namespace {

using number_scan::Cursor;

constexpr std::size_t kLongestHexadecimal = number_scan::kShortHexadecimalBytes + 4;
constexpr auto kLongestDecimal = static_cast<std::size_t>(number_scan::kShortDecimalBytes) + 4;

Cursor CursorOver(std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return Cursor{begin, begin + text.size()};
}

std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (const unsigned char c : text) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      shown += "\\x"s + kHex[c >> 4] + kHex[c & 15];
    }
  }
  return shown + "\"";
}

// A literal from its first byte ("&" or the decimal's first), read by the
// general reader of its form and by the lean path of that form; both take
// a radix literal from behind its "&". NumberFromText, which enters the
// lean paths, must read it so too, and blanks behind it change nothing.
void ExpectSameBothWays(const std::string& text) {
  const Cursor cursor = CursorOver(text);
  Extended general;
  if (!text.empty() && text[0] == '&') {
    const Cursor behind{cursor.at + 1, cursor.end};
    general = number_scan::ScanRadixNumber(behind);
    EXPECT_EQ(number_scan::FastRadixNumber(behind), general) << Shown(text);
  } else {
    general = number_scan::ScanDecimalNumber(cursor);
    // The lean path is entered with a byte at least.
    if (!text.empty()) {
      EXPECT_EQ(number_scan::FastDecimalNumber(cursor), general) << Shown(text);
    }
  }
  // NumberFromText would skip a blank in front.
  if (text.empty() || (text[0] != ' ' && text[0] != '\t' && text[0] != '\n')) {
    EXPECT_EQ(NumberFromText(text), general) << Shown(text);
  }
  EXPECT_EQ(NumberFromText(text + std::string(24, ' ')), NumberFromText(text)) << Shown(text);
}

// The first `length` bytes of the filler, repeated as far as needed.
std::string Cut(std::string_view filler, std::size_t length) {
  std::string text;
  while (text.size() < length) text += filler.substr(0, length - text.size());
  return text;
}

// The body, and the body with each of the bytes put in each of its places
// in turn.
std::vector<std::string> WithEachByteInEachPlace(const std::string& body, std::string_view bytes) {
  std::vector<std::string> bodies = {body};
  for (std::size_t place = 0; place < body.size(); ++place) {
    for (const char byte : bytes) {
      bodies.push_back(body);
      bodies.back()[place] = byte;
    }
  }
  return bodies;
}

TEST(NumberFastPaths, RadixLiteralsOfEveryLengthAroundTheLimit) {
  // Digits with a zero first or not, all ones, and the edges of the widths
  // (16, 32 and 64 bits, beyond them the overflow to 0), cut to each length.
  const std::vector<std::string> fillers = {
      "FEDCBA9876543210fedcba", "0123456789abcdefABCDEF", "F", "0FFFFFFFFFFFFFFFFFFFFF", "0",
      "8000000000000000000000", "08000000000000000000000", "7FFFFFFFFFFFFFFFFFFFFF", "00000001",
  };
  const std::vector<std::string> suffixes = {"", "%", "&", "&&", "&&&", "?", "??", "???"};
  // No hexadecimal digit: the bytes beside the digits and the letters, the
  // suffixes, and others.
  const std::string no_digits = "/:@G`g .-&?%\x80\xFF"s + '\0';
  for (const std::string letter : {"H", "h", "B", "b", "O", "o", "Q", "q", ""}) {
    const bool hexadecimal = letter == "H" || letter == "h";
    for (std::size_t length = 0; length <= kLongestHexadecimal; ++length) {
      for (const std::string& filler : fillers) {
        for (const std::string& suffix : suffixes) {
          if (suffix.size() > length) continue;
          ExpectSameBothWays("&" + letter + Cut(filler, length - suffix.size()) + suffix);
        }
        if (!hexadecimal) continue;
        for (const std::string& body : WithEachByteInEachPlace(Cut(filler, length), no_digits)) {
          ExpectSameBothWays("&" + letter + body);
        }
      }
    }
  }
}

TEST(NumberFastPaths, DecimalLiteralsOfEveryLengthAroundTheLimit) {
  // Digits with zeros first or not, all nines (the largest mantissas), all
  // zeros, and digits whose fractions are exact in binary ("2.5", "0.78125")
  // or not, cut to each length.
  const std::vector<std::string> fillers = {
      "98765432109876", "00123456789012", "9", "0", "25", "78125", "0000001", "10000000000001",
  };
  // No digit: the bytes beside the digits, the point, the exponent letters
  // and signs, the width suffixes, and others.
  const std::string no_digits = "/:.eEdDfx+- &?%\x80\xFA\xFF"s + '\0';
  for (const std::string sign : {"", "-", "+"}) {
    for (std::size_t length = 0; length <= kLongestDecimal; ++length) {
      for (const std::string& filler : fillers) {
        const std::string digits = Cut(filler, length);
        // Digits alone, and with a non-digit in each place.
        for (const std::string& body : WithEachByteInEachPlace(digits, no_digits)) {
          ExpectSameBothWays(sign + body);
        }
        // A point in each place, and behind it an exponent letter in each
        // later place, its exponent with or without a sign.
        for (std::size_t point = 0; point < length; ++point) {
          std::string pointed = digits;
          pointed[point] = '.';
          ExpectSameBothWays(sign + pointed);
          for (std::size_t letter = point + 1; letter < length; ++letter) {
            for (const std::string exponent : {"E", "e", "D", "d", "E-", "d+"}) {
              std::string with_exponent = pointed;
              with_exponent.replace(letter, exponent.size(), exponent);
              ExpectSameBothWays(sign + with_exponent.substr(0, length));
            }
          }
        }
      }
    }
  }
}

std::string RandomText(std::mt19937& random, std::string_view prefix, std::string_view alphabet,
                       std::size_t longest) {
  std::uniform_int_distribution<int> length(0, static_cast<int>(longest));
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(prefix);
  for (int i = length(random); i > 0; --i) text += alphabet[pick(random)];
  return text;
}

TEST(NumberFastPaths, ChosenAndRandomTextsReadAsByTheGeneralReaders) {
  const std::vector<std::string> fixed = {
      "", "-", "+", ".", "-.", "0", "-0", "+0.", "5", "-5", "2.5", "-2.5", ".5", "0.75",
      "12345678", "-9999999.", "99999999", "0.0000001", "1234567.5", "3.14", "1.2.3",
      "1e5", "1E-3", "2d2", "7D", "5%", "5&", "12abc", "0.000", "00000000", "-.0000005",
      "&H", "&h", "&HFF", "&hff", "&H0", "&H0FFFF", "&HFFFF", "&HFFFF&", "&HFFFF&&",
      "&HFFFF?", "&H8000??", "&HFFFFFFFF", "&HFFFFFFFF&&", "&H8000000000000000",
      "&H8000000000000000?", "&HFFFFFFFFFFFFFFFF", "&H0FFFFFFFFFFFFFFF", "&HG", "&H1G",
      "&H%", "&H&", "&H?", "&H-1", "&H 1", "&H7FFF%", "&H0000000000000001",
      // A byte that is no digit in each place of a group of four.
      "&HG234", "&H1G34", "&H12G4", "&H123G", "&H1234567z", "&H123456789ABCDEF\xFF",
  };
  for (const std::string& text : fixed) ExpectSameBothWays(text);

  std::mt19937 random(2026);
  for (int i = 0; i < 20000; ++i) {
    ExpectSameBothWays(RandomText(random, i % 3 == 0 ? "-" : "", "0123456789.0159.+-eEdDx% \xFF",
                                  kLongestDecimal - 2));
    ExpectSameBothWays(RandomText(random, i % 2 == 0 ? "&H" : "&h",
                                  "0123456789abcdefABCDEF0F&&??%gGzZ\x80\xFF. ",
                                  kLongestHexadecimal - 2));
  }
}

}  // namespace
