// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "expected_texts.h"
#include "fake_winapi.h"
#include "front/front.h"
#include "program_state.h"

namespace {

using Lines = std::vector<std::string>;

// The banner's first line, so that tests can check row 0 on its own before they compare the whole
// screen.
const std::string kTitle = expected::Banner()[0];

// Takes `first` by value and appends to that copy, so the caller's list stays as it was.
Lines Concatenated(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Runs the whole main routine against the fake console. A test sets the command tail through Run,
// takes the returned number as the exit status, and reads the output back from the fake screen
// with fake::Lines.
class MainRoutine : public testing::Test {
 protected:
  // Table tests also call this by hand before each case, because the framework runs it only once
  // per test; without it the rows and logged calls of the case before would remain.
  void SetUp() override {
    fake::Reset(100, 40);
    ResetProgramState(fake::kStandardOutput);
  }

  std::int32_t Run(const std::string& tail) {
    CommandTail = tail;
    return RunMain();
  }
};

TEST_F(MainRoutine, ReportsTheWorkedExample) {
  EXPECT_EQ(Run("/h ff"), 255);
  const Lines lines = fake::Lines();
  // Two banner lines and five report lines. This is an ASSERT because the checks below index into
  // the list.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], kTitle);
  EXPECT_FALSE(lines[1].empty());
  EXPECT_EQ(lines, Concatenated(expected::Banner(), expected::ReportLines("11111111", "377", " 255", "FF", " 2")));
  EXPECT_EQ(fake::Cursor().X, 0);
  // Row 7 is the one below the seven lines, so the last line must end with a line break.
  EXPECT_EQ(fake::Cursor().Y, 7);
}

TEST_F(MainRoutine, ReportsANegativeValueWithItsPattern) {
  // The pattern is 2^32 - 5 = FFFFFFFB. Its 32 bits make eleven octal digits, the first holding
  // only the top two bits (11 = 3). The minus sign takes the column that is blank before 255.
  EXPECT_EQ(Run("-5"), -5);
  const Lines lines = fake::Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines, Concatenated(expected::Banner(), expected::ReportLines("11111111111111111111111111111011",
                                                                           "37777777773", "-5", "FFFFFFFB", " 2")));
}

TEST_F(MainRoutine, PrintBannerAddsTheUsageInModeOneOnly) {
  struct Case {
    int mode;
    Lines lines;
  } cases[] = {
      {1, Concatenated(expected::Banner(), expected::Usage())},
      {2, expected::Banner()},
      {0, expected::Banner()},
      {3, expected::Banner()},
      {-1, expected::Banner()},
  };
  for (const Case& c : cases) {
    SetUp();
    PrintBanner(c.mode);
    EXPECT_EQ(fake::Lines(), c.lines) << "mode " << c.mode;
  }
}

TEST_F(MainRoutine, HelpIsTheBannerAndThirteenUsageLines) {
  // Besides the empty tail, "/?" or "-?" anywhere gives the help, even inside quotes or a number,
  // and wins over a value such as ff.
  for (const char* tail : {"", "/?", "-?", "/h ff /?", "12-?3", "\"x/?\"", "/?b", "5 -?"}) {
    SetUp();
    EXPECT_EQ(Run(tail), 0) << tail;
    const Lines lines = fake::Lines();
    ASSERT_EQ(lines.size(), 15u) << tail;
    EXPECT_EQ(lines[0], kTitle);
    EXPECT_EQ(lines, Concatenated(expected::Banner(), expected::Usage())) << tail;
  }
}

TEST_F(MainRoutine, SilentRunsPrintNothing) {
  // These tails are not empty but leave no value text: they hold only switches or blank quotes. In
  // "/b?" the "?" does not follow the slash directly, so it asks for no help.
  for (const char* tail : {"/b", "/b /h", "/b?", "\"\"", "\"/h ff\"", "   \" \"  ", "-h -O"}) {
    SetUp();
    EXPECT_EQ(Run(tail), 0) << tail;
    // Stricter than an empty screen: no platform call at all may be logged.
    EXPECT_TRUE(fake::Calls().empty()) << tail;
  }
}

// The value text and base the argument walk picks, seen through the report.
TEST_F(MainRoutine, PicksTheBaseAndTheValueText) {
  struct Case {
    const char* tail;
    std::int32_t value;
    const char* length;  // rendered with its sign's column
  } cases[] = {
      {"/b 1010", 10, " 4"},
      {"1010 /b", 10, " 4"},
      {"/b /h ff", 255, " 2"},
      {"/h ff /b", 0, " 2"},  // "&Bff" has no binary digit
      {"/bx 101", 5, " 3"},
      {"/BINARY 101", 5, " 3"},
      {"-B 101", 5, " 3"},
      {"-o 17", 15, " 2"},
      {"/D 17", 17, " 2"},
      {"/x 5", 0, " 2"},  // an unknown switch is the value text
      {"/ 5", 0, " 1"},
      {"- 5", 0, " 1"},
      {"5 7", 5, " 1"},
      {"\" 12 \"", 12, " 2"},
      {"\"1 2\"", 1, " 3"},
      {"\"/h\" ff", 255, " 2"},
      {"\" \" 7", 7, " 1"},
      {"\t5", 5, " 2"},  // the tab stays in the value text
      {"5,6", 5, " 3"},
      {"5 \"", 5, " 1"},
      {"&hff", 255, " 4"},
      {"/h &hff", 0, " 4"},  // "&H&hff"
      {"2147483648", -2147483647 - 1, " 10"},
  };
  // The last switch sets the base even when it stands behind the value, and the first argument
  // that is no switch is the value text, so "5 7" reads 5. The length counts the value text alone,
  // without the base prefix.
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Run(c.tail), c.value) << c.tail;
    const Lines lines = fake::Lines();
    ASSERT_EQ(lines.size(), 7u) << c.tail;
    EXPECT_EQ(lines[6], expected::ReportLine("length", c.length)) << c.tail;
    // The exit status is always the number on the decimal line.
    EXPECT_EQ(lines[4], expected::ReportLine("decimal", std::string(c.value < 0 ? "" : " ") + std::to_string(c.value)))
        << c.tail;
  }
}

TEST_F(MainRoutine, ControlBytesInTheValueTextAreShownAsCells) {
  // The number ends at the byte 0x01, but the length counts all seven bytes, control bytes
  // included.
  EXPECT_EQ(Run("7\x01\x1b[31m"), 7);
  EXPECT_EQ(fake::Lines()[6], expected::ReportLine("length", " 7"));
}

TEST_F(MainRoutine, ManySwitchesAndALongValueText) {
  std::string switches;
  for (int i = 0; i < 100000; ++i) switches += "/b ";
  EXPECT_EQ(Run(switches), 0);
  EXPECT_TRUE(fake::Calls().empty());

  SetUp();
  // The final "/o" must override all the "/b" before it: 11 is 9 in octal but 3 in binary. The
  // length is 40000 zeros plus two digits.
  EXPECT_EQ(Run(switches + std::string(40000, '0') + "11 /o"), 9);
  EXPECT_EQ(fake::Lines()[6], expected::ReportLine("length", " 40002"));
}

}  // namespace
