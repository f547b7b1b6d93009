// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/front.h"

namespace {

// The line written into a block of exactly the measured size, with a guard
// byte behind it that must stay: the sanitizers' build would also catch a
// byte written past the block.
std::string Built(const std::vector<const char*>& argv) {
  const int argc = static_cast<int>(argv.size());
  const std::size_t size = CommandLineSize(argc, argv.data());
  std::vector<char> block(size + 1, '#');
  WriteCommandLine(argc, argv.data(), block.data());
  EXPECT_EQ(block[size], '#') << "written past the measured size";
  EXPECT_EQ(block[size - 1], '\0') << "the line does not fill the measured size";
  return std::string(block.data());
}

struct CommandLineCase {
  const char* name;
  std::vector<const char*> argv;
  std::string line;
  std::string tail;  // what the program's own cutting leaves of it
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, RebuildsTheLineAndTheTailSurvives) {
  const CommandLineCase& c = GetParam();
  const std::string line = Built(c.argv);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(SkipProgramName(line), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        CommandLineCase{"Plain", {"vorka", "/h", "ff"}, "vorka /h ff", "/h ff"},
        CommandLineCase{"NoArguments", {"vorka"}, "vorka", ""},
        CommandLineCase{"EmptyArgumentQuoted", {"vorka", ""}, "vorka \"\"", "\"\""},
        CommandLineCase{"BlanksQuoted", {"vorka", " 12 "}, "vorka \" 12 \"", "\" 12 \""},
        CommandLineCase{"BlankInsideQuoted", {"vorka", "a b", "c"}, "vorka \"a b\" c",
                        "\"a b\" c"},
        CommandLineCase{"TabKept", {"vorka", "\t5"}, "vorka \t5", "\t5"},
        CommandLineCase{"QuoteKept", {"vorka", "ab\"cd"}, "vorka ab\"cd", "ab\"cd"},
        CommandLineCase{"HighAndControlBytesKept", {"vorka", "\x80\xff\x01", "\x1b[2J"},
                        "vorka \x80\xff\x01 \x1b[2J", "\x80\xff\x01 \x1b[2J"},
        CommandLineCase{"NameWithBlankQuoted", {"/opt/my tools/vorka", "5"},
                        "\"/opt/my tools/vorka\" 5", "5"},
        CommandLineCase{"NameWithTabQuoted", {"odd\tname", "5"}, "\"odd\tname\" 5", "5"},
        CommandLineCase{"EmptyNameQuoted", {"", "5"}, "\"\" 5", "5"},
        CommandLineCase{"QuoteInNameDropped", {"a\"b c", "5"}, "\"ab c\" 5", "5"},
        CommandLineCase{"NoArgvAtAll", {}, "\"\"", ""}),
    [](const testing::TestParamInfo<CommandLineCase>& param_info) { return param_info.param.name; });

TEST(CommandLine, ManyArgumentsFillTheMeasuredBlockExactly) {
  // Every kind of argument, many times over: the block is measured before it
  // is filled, and the sanitizers' build would catch a byte written past it.
  const char* const kinds[] = {"", "a b", "plain", " ", "q\"uote"};
  std::vector<const char*> argv = {"my vorka"};
  std::string expected = "\"my vorka\"";
  for (int i = 0; i < 5000; ++i) {
    const char* const argument = kinds[i % 5];
    argv.push_back(argument);
    const std::string_view text = argument;
    const bool quoted = text.empty() || text.find(' ') != std::string_view::npos;
    expected += quoted ? " \"" : " ";
    expected += text;
    if (quoted) expected += '"';
  }
  EXPECT_TRUE(Built(argv) == expected);
}

}  // namespace
