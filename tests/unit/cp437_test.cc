// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The code page 437 glyph table: the pictures of the control bytes, the
// upper half, and that every byte becomes exactly one printable cell.
#include "cp437.h"

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Cp437Glyphs, SpotChecks) {
  const std::pair<int, std::string_view> cases[] = {
      {0x00, " "},      {0x01, "\u263a"}, {0x07, "\u2022"}, {0x0A, "\u25d9"},
      {0x0D, "\u266a"}, {0x1B, "\u2190"}, {0x1F, "\u25bc"}, {0x20, " "},
      {0x22, "\""},     {0x41, "A"},      {0x5C, "\\"},     {0x7E, "~"},
      {0x7F, "\u2302"}, {0x80, "\u00c7"}, {0x8E, "\u00c4"}, {0x9B, "\u00a2"},
      {0xB0, "\u2591"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00df"},
      {0xE3, "\u03c0"}, {0xFB, "\u221a"}, {0xFE, "\u25a0"}, {0xFF, "\u00a0"},
  };
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(kCp437Glyphs[byte], glyph) << "byte " << std::hex << byte;
  }
}

TEST(Cp437Glyphs, PrintableAsciiIsItself) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(kCp437Glyphs[byte], std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp437Glyphs, EveryByteIsOnePrintableCharacterOfOneCell) {
  // The decoding and width calls below follow LC_CTYPE, so without a UTF-8 locale the multibyte
  // glyphs would not decode; the assertion stops the test there.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = kCp437Glyphs[byte];
    // Fresh for each byte, so a sequence left incomplete by one glyph cannot spoil the next.
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, glyph.data(), glyph.size(), &state);
    EXPECT_EQ(used, glyph.size()) << "byte " << byte << " is not one whole character";
    EXPECT_EQ(wcwidth(character), 1) << "byte " << byte;
    // The upper bound leaves out 0xA0, the no-break space that byte 0xFF maps to.
    EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character < 0xA0))
        << "byte " << byte << " would reach the terminal as a control character";
  }
  // The locale is shared by the whole process, so later tests get the default back.
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437Glyphs, NoTwoBytesShareAGlyphButTheTwoBlanks) {
  std::set<std::string_view> seen;
  // Starts at 1 because byte 0 repeats the space of 0x20.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_TRUE(seen.insert(kCp437Glyphs[byte]).second) << "byte " << byte;
  }
  EXPECT_EQ(kCp437Glyphs[0x00], kCp437Glyphs[0x20]);
}

}  // namespace
