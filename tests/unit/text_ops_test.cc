// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "front/text_ops.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Upper-casing a text is upper-casing each of its bytes.
std::string UpperText(std::string_view t) {
  std::string upper;
  for (const char c : t) upper += UpperChar(c);
  return upper;
}

TEST(TextOps, UpperTextMapsLettersAndSevenCodePage437Pairs) {
  EXPECT_EQ(UpperText("abz/?-AZ09 {}`"), "ABZ/?-AZ09 {}`");
  // The pairs stand at matching positions in the two strings, in code page 437: 84h to 8Eh is ä to
  // Ä, 87h to 80h is ç to Ç.
  const std::string lower = "\x84\x94\x81\x82\xA4\x86\x87";
  const std::string upper = "\x8E\x99\x9A\x90\xA5\x8F\x80";
  EXPECT_EQ(UpperText(lower), upper);
  // Capitals and every other high byte stay as they are.
  EXPECT_EQ(UpperText(upper), upper);
  // 83h (â) and A0h (á) are letters too, but code page 437 has no capitals for them.
  EXPECT_EQ(UpperText("\x83\xA0\xFF"), "\x83\xA0\xFF");
  // The explicit length keeps the zero byte and the b after it; built from the pointer alone, the
  // string would end at "a".
  const std::string with_zero("a\0b", 3);
  EXPECT_EQ(UpperText(with_zero), std::string("A\0B", 3));
  EXPECT_EQ(UpperText(""), "");
  // Nothing else changes: 26 letters and 7 pairs, every other byte stays.
  int changed = 0;
  // Both sides are compared as char: where char is signed, a high byte is negative and would never
  // equal the int it came from.
  for (int byte = 0; byte < 256; ++byte) changed += UpperChar(static_cast<char>(byte)) != static_cast<char>(byte);
  EXPECT_EQ(changed, 26 + 7);
}

TEST(TextOps, MidTextCountsFromOne) {
  struct Case {
    const char* text;
    std::size_t start, count;
    const char* expected;
  } cases[] = {
      {"/bx", 1, 1, "/"}, {"/bx", 2, 1, "b"}, {"/", 2, 1, ""},  {"abc", 2, 10, "bc"},
      {"abc", 4, 1, ""},  {"abc", 3, 1, "c"}, {"", 1, 1, ""},    {"abc", 1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MidText(c.text, c.start, c.count), c.expected) << c.text << " " << c.start;
  }
}

// The position counts from the start of the text, not of the search: from 2, "/?/?" skips the
// match at 1 and gives 3. A match right at the starting position counts.
TEST(TextOps, FindTextGivesOneBasedPositionOrZero) {
  EXPECT_EQ(FindText(1, "/h ff /?", "/?"), 7u);
  EXPECT_EQ(FindText(1, "/?", "/?"), 1u);
  EXPECT_EQ(FindText(1, "/b?", "/?"), 0u);
  EXPECT_EQ(FindText(1, "", "/?"), 0u);
  EXPECT_EQ(FindText(1, "abAB", "AB"), 3u);  // exact, case-sensitive
  EXPECT_EQ(FindText(2, "/?/?", "/?"), 3u);
  EXPECT_EQ(FindText(1, "??x?/?", "/?"), 5u);  // question marks before the match
  EXPECT_EQ(FindText(1, "?/", "/?"), 0u);
  EXPECT_EQ(FindText(1, "abc", "abcd"), 0u);  // longer than the text
  EXPECT_EQ(FindText(3, "abab", "ab"), 3u);
}

// Offsets here count from zero, unlike MidText's; one equal to the length gives an empty text.
TEST(TextOps, SliceCutsAtTheEndOfTheText) {
  EXPECT_EQ(Slice("abcdef", 2, 3), "cde");
  EXPECT_EQ(Slice("abcdef", 4, 10), "ef");
  EXPECT_EQ(Slice("abcdef", 6, 1), "");
  EXPECT_EQ(Slice("abcdef", 1), "bcdef");
}

TEST(TextOps, ResultsArePartsOfTheirText) {
  const std::string_view text = "  /bx 12  ";
  const std::string_view trimmed = TrimBlanks(text);
  // Comparing addresses shows that nothing is copied, so a result is valid only as long as its
  // text.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(MidText(text, 4, 2).data(), text.data() + 3);
}

TEST(TextOps, TrimBlanksRemovesSpacesOnly) {
  EXPECT_EQ(TrimBlanks("  12  "), "12");
  EXPECT_EQ(TrimBlanks("1 2"), "1 2");
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\t5 "), "\t5");
  EXPECT_EQ(TrimBlanks(" 5\n"), "5\n");
}

}  // namespace
