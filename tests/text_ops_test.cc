/*
 * Checks four text helpers on short strings: upper-casing, cutting out a part, finding a part and
 * trimming. Positions count from 1, which leaves 0 free to mean that nothing was found. Each test
 * compares one helper's result with a literal and shares no state with the others, so their order
 * does not matter.
 */
#include "front/text_ops.h"

#include <gtest/gtest.h>

namespace {

TEST(TextOps, UpperTextMapsLettersAndSevenCodePage437Pairs) {
  EXPECT_EQ(UpperText("abz/?-AZ09 {}`"), "ABZ/?-AZ09 {}`");
  const std::string lower = "\x84\x94\x81\x82\xA4\x86\x87";
  const std::string upper = "\x8E\x99\x9A\x90\xA5\x8F\x80";
  EXPECT_EQ(UpperText(lower), upper);
  // Capitals and every other high byte stay as they are.
  EXPECT_EQ(UpperText(upper), upper);
  EXPECT_EQ(UpperText("\x83\xA0\xFF"), "\x83\xA0\xFF");
  // The length 3 is needed because a string built from the bare literal would end at the zero
  // byte.
  const std::string with_zero("a\0b", 3);
  EXPECT_EQ(UpperText(with_zero), std::string("A\0B", 3));
  EXPECT_EQ(UpperText(""), "");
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
  // A count past the end is cut to what is left: start 2 with count 10 gives "bc", and start 4
  // gives an empty text.
  for (const Case& c : cases) {
    EXPECT_EQ(MidText(c.text, c.start, c.count), c.expected) << c.text << " " << c.start;
  }
}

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

TEST(TextOps, TrimBlanksRemovesSpacesOnly) {
  EXPECT_EQ(TrimBlanks("  12  "), "12");
  EXPECT_EQ(TrimBlanks("1 2"), "1 2");
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("\t5 "), "\t5");
  EXPECT_EQ(TrimBlanks(" 5\n"), "5\n");
}

}  // namespace
