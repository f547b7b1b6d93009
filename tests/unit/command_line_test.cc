// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/front.h"

namespace {

TEST(CommandLine, SkipProgramNameCutsTheTail) {
  using namespace std::string_literals;
  struct Case {
    std::string line, tail;
  } cases[] = {
      {"vorka /h ff", "/h ff"},
      {"vorka", ""},
      {"vorka    ", ""},
      {"vorka   5  ", "5  "},  // blanks at the end stay
      {"\"C:\\dir with blanks\\vorka.exe\"   /h ff", "/h ff"},
      {"\"vorka\"5", "5"},
      {"\"never closed /h ff", ""},
      {" vorka 5", "vorka 5"},
      {"   ", ""},
      {"vorka\t5", "\t5"},        // a tab belongs to the tail
      {"vorka\x01 5", "\x01 5"},  // so does any other control byte
      {"vork\xE4 5", "5"},        // bytes above 127 belong to the name
      {"", ""},
      {"\"\" 7", "7"},
      // The name's edges: names of one and two bytes, quoted and not, and
      // each kind of byte where the name ends or goes on: the blank, the
      // tab, other bytes below 33 (the zero byte too), the byte 33, bytes
      // of 128 and above.
      {"v", ""},
      {"v 5", "5"},
      {"v   5", "5"},
      {"v\t5", "\t5"},
      {"v\x1F" "5", "\x1F" "5"},
      {"v\x01", "\x01"},
      {"v\0 5"s, "\0 5"s},
      {"v! 5", "5"},      // 33 is above the blank: part of the name
      {"v!5 7", "7"},
      {"v\x80 5", "5"},  // bytes of 128 and above too
      {"v\xFF" "5 7", "7"},
      {"vk", ""},
      {"vk 5", "5"},
      {"vk\t5", "\t5"},
      {"v\x20\x21 5", "\x21 5"},
      {"!! 5", "5"},
      // The first byte belongs to the name whatever it is, but for a quote
      // or a blank.
      {"\t5 7", "7"},
      {"\x01 5", "5"},
      {"!", ""},
      {"\x80\x80 x", "x"},
      {"\x1F", ""},
      // Quoted: up to the next quote; behind it only blanks are dropped.
      {"\"v\" 5", "5"},
      {"\"v\"5", "5"},
      {"\"v\"\t5", "\t5"},
      {"\"vk\"  5 ", "5 "},
      {"\"\"5", "5"},
      {"\"v k\" 5", "5"},
      {"\"v", ""},
      {"\"", ""},
      // A blank first: the name is empty.
      {" 5", "5"},
      {" \t5", "\t5"},
  };
  for (const Case& c : cases) EXPECT_EQ(SkipProgramName(c.line), c.tail) << testing::PrintToString(c.line);
}

// Collects arguments 1, 2 and so on until CommandArgument returns an empty view, which is taken as
// the end. The limit of 99 stops the loop if that never happens.
std::vector<std::string> ArgumentsOf(const std::string& tail) {
  CommandTail = tail;
  std::vector<std::string> arguments;
  for (std::size_t n = 1; n < 100; ++n) {
    const std::string_view argument = CommandArgument(n);
    if (argument.empty()) break;
    // The list owns a copy, so it stays valid when the next case replaces CommandTail.
    arguments.emplace_back(argument);
  }
  return arguments;
}

using Args = std::vector<std::string>;

// A closing quote ends an argument even without a blank, so "ab"cd gives two, while a quote inside
// an unquoted argument is an ordinary byte. Empty quotes are passed over: in "" 5 the 5 is
// argument 1.
TEST(CommandLine, CommandArgumentSplitsAtBlanksAndQuotes) {
  struct Case {
    std::string tail;
    Args arguments;
  } cases[] = {
      {"/h ff", {"/h", "ff"}},
      {"  5   7  ", {"5", "7"}},
      {"ab\"cd", {"ab\"cd"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"ab\"\"cd\"", {"ab", "cd"}},
      {"\"\" 5", {"5"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\" 12 \"", {" 12 "}},
      {"\"unclosed blank", {"unclosed blank"}},
      {"5,6\t7", {"5,6\t7"}},
      {"\"\"", {}},
      {"", {}},
      {"\"\"\"\"x", {"x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(c.tail), c.arguments) << c.tail;
}

TEST(CommandLine, CommandArgumentZeroIsTheWholeTailAndMissingOnesAreEmpty) {
  CommandTail = "  /h  ff  ";
  EXPECT_EQ(CommandArgument(0), "  /h  ff  ");
  EXPECT_EQ(CommandArgument(2), "ff");
  EXPECT_EQ(CommandArgument(3), "");
  EXPECT_EQ(CommandArgument(1000), "");
}

// NextArgument advances the position, so the calls must share it. The lone quote yields true with
// an empty argument, which CommandArgument(2) cannot tell from a missing one.
TEST(CommandLine, ATrailingQuoteOpensTheOnlyEmptyArgument) {
  std::size_t position = 0;
  std::string_view argument;
  const std::string tail = "5 \"";
  ASSERT_TRUE(NextArgument(tail, &position, &argument));
  EXPECT_EQ(argument, "5");
  ASSERT_TRUE(NextArgument(tail, &position, &argument));
  EXPECT_EQ(argument, "");
  EXPECT_FALSE(NextArgument(tail, &position, &argument));
  CommandTail = tail;
  EXPECT_EQ(CommandArgument(1), "5");
  EXPECT_EQ(CommandArgument(2), "");
}

// The two bytes must be adjacent, but may stand inside quotes or a longer word.
TEST(CommandLine, HelpRequestIsSlashOrDashQuestionMarkAnywhere) {
  struct Case {
    const char* tail;
    bool help;
  } cases[] = {
      {"/?", true},   {"-?", true},      {"/h ff /?", true}, {"12-?3", true},  {"\"x/?\"", true},
      {"/?b", true},  {"/b?", false},    {"?/", false},      {"/h ff", false}, {"/ ?", false},
  };
  for (const Case& c : cases) {
    CommandTail = c.tail;
    EXPECT_EQ(IsHelpRequest(), c.help) << c.tail;
  }
}

TEST(CommandLine, SwitchLetterIsTheSecondByteBehindSlashOrDash) {
  struct Case {
    const char* argument;
    const char* letter;
  } cases[] = {
      {"/B", "B"}, {"/BX", "B"}, {"/BINARY", "B"}, {"-H", "H"}, {"/", ""},
      {"-", ""},   {"-5", "5"},  {"5", ""},        {"", ""},    {"//", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(SwitchLetter(c.argument), c.letter) << c.argument;
}

}  // namespace
