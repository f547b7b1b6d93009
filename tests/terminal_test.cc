// The terminal-free pieces of the POSIX platform layer: the rebuilt command
// line, the cursor report parser and reader, the bytes that draw cells, and
// the write loop.
#include "terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cp437.h"
#include "front/front.h"

namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- command line

struct CommandLineCase {
  // Becomes the suffix of the test's name through the lambda below, so it must be unique in the
  // suite and made of characters googletest accepts, which rules out blanks and hyphens.
  const char* name;
  std::vector<const char*> argv;
  std::string line;
  std::string tail;  // what the program's own cutting leaves of it
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

// The tail is cut from the line just built, not from the expected text, so the two functions are
// checked against each other: the quotes put around a name with a blank must be the ones
// SkipProgramName steps over.
TEST_P(CommandLineTest, RebuildsTheLineAndTheTailSurvives) {
  const CommandLineCase& c = GetParam();
  // Unlike the argv of main, this vector has no null pointer after the last argument, so the count
  // is the only bound. For the empty vector the count is 0 and data() may be null.
  const std::string line = BuildCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(SkipProgramName(line), c.tail);
}

// A blank or an empty string brings quotes for the name and for arguments alike. They differ on
// two bytes: a tab makes the name quoted but leaves an argument bare, and a quote is dropped from
// the name but kept as it is in an argument.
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

// ---------------------------------------------------------------- cursor report

struct ParseResult {
  std::optional<CursorReport> report;
  std::size_t bytes_used = 0;  // up to and including the report's last byte
};

// Stops at the first report, so bytes_used is the index of its last byte plus one; without a
// report it is the whole length. The cast keeps bytes above 0x7F from turning negative where char
// is signed.
ParseResult FeedAll(std::string_view bytes) {
  CursorReportParser parser;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (auto report = FeedCursorReport(parser, static_cast<unsigned char>(bytes[i]))) {
      return {report, i + 1};
    }
  }
  return {std::nullopt, bytes.size()};
}

struct ReportCase {
  const char* name;
  std::string bytes;
  int row;  // 0: no report
  int column;
};

class CursorReportParserTest : public testing::TestWithParam<ReportCase> {};

TEST_P(CursorReportParserTest, FindsTheReport) {
  const ReportCase& c = GetParam();
  const ParseResult result = FeedAll(c.bytes);
  // Row 0 can stand for "no report" because the parser turns a zero or omitted parameter into 1,
  // as two of the cases below check.
  if (c.row == 0) {
    EXPECT_FALSE(result.report.has_value());
    return;
  }
  ASSERT_TRUE(result.report.has_value());
  EXPECT_EQ(result.report->row, c.row);
  EXPECT_EQ(result.report->column, c.column);
}

// A fresh escape in the middle of a sequence starts over, so ESC[5; followed by ESC[7;8R gives 7
// and 8. In NoBracket the literal is split because a hex escape takes in every hex digit after it,
// and the 5 would otherwise become part of it.
INSTANTIATE_TEST_SUITE_P(
    Streams, CursorReportParserTest,
    testing::Values(ReportCase{"Plain", "\x1b[12;40R", 12, 40},
                    ReportCase{"LargeTerminal", "\x1b[300;1000R", 300, 1000},
                    ReportCase{"TypedKeysBefore", "ab5\r\x1b[3;7R", 3, 7},
                    ReportCase{"ArrowKeyBefore", "\x1b[A\x1b[5;6R", 5, 6},
                    ReportCase{"OtherSequenceBefore", "\x1b[1;5A\x1b[2;3R", 2, 3},
                    ReportCase{"InterruptedByNewEscape", "\x1b[5;\x1b[7;8R", 7, 8},
                    ReportCase{"OmittedParametersMeanOne", "\x1b[;R", 1, 1},
                    ReportCase{"ZeroMeansOne", "\x1b[0;0R", 1, 1},
                    ReportCase{"Incomplete", "\x1b[5;6", 0, 0},
                    ReportCase{"NoColumn", "\x1b[5R", 0, 0},
                    ReportCase{"LetterInColumn", "\x1b[5;xR", 0, 0},
                    ReportCase{"TwoSemicolons", "\x1b[5;6;7R", 0, 0},
                    ReportCase{"NoBracket", "\x1b" "5;6R", 0, 0},
                    ReportCase{"NoEscape", "[5;6R", 0, 0},
                    ReportCase{"NumberTooLong", "\x1b[1234567;1R", 0, 0},
                    ReportCase{"MalformedThenGood", "\x1b[5x\x1b[9;2R", 9, 2}),
    [](const testing::TestParamInfo<ReportCase>& param_info) { return param_info.param.name; });

TEST(CursorReportParser, ReportsAtItsLastByteAndLeavesWhatFollows) {
  const ParseResult result = FeedAll("xy\x1b[4;5Rtyped");
  ASSERT_TRUE(result.report.has_value());
  // Two typed bytes and the six of ESC[4;5R make 8; "typed" is not consumed.
  EXPECT_EQ(result.bytes_used, 8u);
}

// One parser takes both reports with no reset between them. If the second were lost, last would
// still hold 1 and 2.
TEST(CursorReportParser, ReadyForASecondReportAfterTheFirst) {
  CursorReportParser parser;
  std::optional<CursorReport> last;
  for (const char c : std::string("\x1b[1;2R\x1b[3;4R")) {
    if (auto report = FeedCursorReport(parser, static_cast<unsigned char>(c))) last = report;
  }
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->row, 3);
  EXPECT_EQ(last->column, 4);
}

// A pipe stands in for the terminal; each end is closed by the fixture.
class PipeTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    // A test may have closed this end already; the -1 left behind prevents a second close, which
    // could hit a descriptor number reused by then.
    CloseWriteEnd();
    close(ends_[0]);
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(WriteEnd(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriteEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }
  // The write end has to be closed first: with it open, the read on the drained pipe would block
  // instead of returning 0. Nothing can be sent after this call.
  std::string Leftover() {
    CloseWriteEnd();
    std::string rest;
    char buffer[256];
    ssize_t got;
    while ((got = read(ReadEnd(), buffer, sizeof buffer)) > 0) rest.append(buffer, got);
    return rest;
  }

 private:
  int ends_[2] = {-1, -1};
};

using ReadCursorReportTest = PipeTest;

TEST_F(ReadCursorReportTest, WaitsForAReportSplitAcrossWrites) {
  // The split falls inside the row number: "1" comes first and "7" 50 ms later. Row 17 comes out
  // only if the parser's state outlives a single read.
  std::thread terminal([this] {
    Send("junk\x1b[1");
    std::this_thread::sleep_for(50ms);
    Send("7;3R");
  });
  const auto report = ReadCursorReport(ReadEnd(), 5s);
  // Joined before any ASSERT, since a failing one returns from the test and destroying a joinable
  // std::thread ends the process.
  terminal.join();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->row, 17);
  EXPECT_EQ(report->column, 3);
}

// Bytes taken from a pipe can't be put back, so the reader must not read past the final R;
// whatever follows is typed input for someone else.
TEST_F(ReadCursorReportTest, LeavesTheBytesBehindTheReportUnread) {
  Send("\x1b[2;2Rls\r");
  ASSERT_TRUE(ReadCursorReport(ReadEnd(), 5s).has_value());
  EXPECT_EQ(Leftover(), "ls\r");
}

// The write end stays open, so no end of input arrives and only the 100 ms budget can end the
// wait.
TEST_F(ReadCursorReportTest, GivesUpWhenNoReportComesInTime) {
  Send("no answer here");
  EXPECT_FALSE(ReadCursorReport(ReadEnd(), 100ms).has_value());
}

TEST_F(ReadCursorReportTest, GivesUpAtTheEndOfInputWithoutWaitingOutTheBudget) {
  Send("\x1b[5;");
  CloseWriteEnd();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ReadCursorReport(ReadEnd(), 60s).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // a hang, not a speed limit
}

// Has to be a real function: SIG_IGN would discard the signal without interrupting the wait, and
// the default action of SIGUSR1 ends the process.
extern "C" void IgnoreSignal(int) {}

TEST_F(ReadCursorReportTest, GoesOnAfterASignalInterruptsTheWait) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: the wait ends with EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  // Taken here, on the thread that will wait in ReadCursorReport. A signal sent to the whole
  // process could be handled by the other thread and leave the wait undisturbed.
  const pthread_t reader = pthread_self();
  std::thread terminal([this, reader] {
    // Gives the reader time to enter its wait. The second pause keeps the report from arriving
    // together with the signal.
    std::this_thread::sleep_for(50ms);
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(50ms);
    Send("\x1b[6;9R");
  });
  const auto report = ReadCursorReport(ReadEnd(), 5s);
  terminal.join();
  // Restored only after the join, when the thread that sends the signal has finished.
  sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->row, 6);
  EXPECT_EQ(report->column, 9);
}

// ---------------------------------------------------------------- drawing

struct AttributeCase {
  WORD attribute;
  const char* sequence;
};

// The low four bits are the foreground and the next four the background; in each, bit 3 means
// bright. Console colours have blue in bit 0 and red in bit 2, terminal colours the reverse. So in
// 0x9B the foreground B is bright 3, which becomes 6 and gives 96, and the background 9 is bright
// 1, which becomes 4 and gives 104.
TEST(AppendAttribute, MapsConsoleColoursToTerminalColours) {
  const AttributeCase cases[] = {
      {0x07, "\x1b[37;40m"},   // light grey on black, the program's colours
      {0x0F, "\x1b[97;40m"},   // white
      {0x1F, "\x1b[97;44m"},   // white on blue
      {0x0C, "\x1b[91;40m"},   // light red: console red is bit 2, terminal red 1
      {0x21, "\x1b[34;42m"},   // blue on green
      {0x4E, "\x1b[93;41m"},   // yellow on red
      {0x70, "\x1b[30;47m"},   // black on light grey
      {0x9B, "\x1b[96;104m"},  // light cyan on light blue
      {0x56, "\x1b[33;45m"},   // brown on magenta
      {0x8007, "\x1b[37;40m"},  // attribute bits beyond the colours are not drawn
  };
  for (const AttributeCase& c : cases) {
    std::string out;
    AppendAttribute(out, c.attribute);
    EXPECT_EQ(out, c.sequence) << "attribute " << std::hex << c.attribute;
  }
}

std::vector<CHAR_INFO> Cells(std::string_view text, WORD attribute) {
  std::vector<CHAR_INFO> cells(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Comes before AsciiChar because the two share storage in a Windows CHAR_INFO: this clears the
    // upper byte, and in the other order it would wipe the character.
    cells[i].Char.UnicodeChar = 0;
    cells[i].Char.AsciiChar = text[i];
    cells[i].Attributes = attribute;
  }
  return cells;
}

TEST(AppendCellRow, MovesToTheCellThenDrawsInTheProgramsColours) {
  const auto cells = Cells("abc", 7);
  std::string out;
  // The arguments are the zero-based column and then the row, while the sequence is one-based with
  // the row first: 3, 4 becomes 5;4.
  AppendCellRow(out, 3, 4, cells.data(), 3);
  EXPECT_EQ(out, "\x1b[5;4H\x1b[37;40mabc");
}

TEST(AppendCellRow, SetsTheAttributeOnlyWhereItChanges) {
  auto cells = Cells("abcd", 7);
  cells[1].Attributes = 0x1F;
  cells[2].Attributes = 0x1F;
  std::string out;
  AppendCellRow(out, 0, 0, cells.data(), 4);
  EXPECT_EQ(out, "\x1b[1;1H\x1b[37;40ma\x1b[97;44mbc\x1b[37;40md");
}

TEST(AppendCellRow, ControlBytesAreDrawnNeverObeyed) {
  // The explicit length 7 covers x and six control bytes. The zero byte is added on its own
  // because a literal converted to std::string ends at the first one.
  const std::string text = std::string("x\r\n\t\x1b\b\a", 7) + std::string(1, '\0') + "\x7f\x9b";
  const auto cells = Cells(text, 7);
  std::string out;
  AppendCellRow(out, 0, 0, cells.data(), static_cast<int>(cells.size()));
  const std::string prefix = "\x1b[1;1H\x1b[37;40m";
  ASSERT_EQ(out.substr(0, prefix.size()), prefix);
  const std::string drawn = out.substr(prefix.size());
  EXPECT_EQ(drawn, "x\u266a\u25d9\u25cb\u2190\u25d8\u2022 \u2302\u00a2");
  // The glyphs are multi-byte UTF-8, whose bytes are all 0x80 or above, so they pass. The unsigned
  // cast matters: as negative chars they would count as below 0x20.
  for (const char c : drawn) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int{byte} << " sent";
  }
}

TEST(AppendCursorMove, IsOneBasedRowThenColumn) {
  std::string out;
  AppendCursorMove(out, 0, 0);
  AppendCursorMove(out, 254, 9999);
  EXPECT_EQ(out, "\x1b[1;1H\x1b[10000;255H");
}

// ---------------------------------------------------------------- write loop

using WriteAllTest = PipeTest;

// One mebibyte is far more than a pipe normally holds, so WriteAll meets short writes and a full
// pipe, and must wait and go on from the first unsent byte. Only the write end is non-blocking;
// the reader still waits for data.
TEST_F(WriteAllTest, WritesEverythingThroughPartialWritesOnANonBlockingPipe) {
  ASSERT_EQ(fcntl(WriteEnd(), F_SETFL, O_NONBLOCK), 0);
  std::string sent(1 << 20, '\0');
  // i * 7 alone repeats every 256 bytes, so a lost or doubled block of 4096 would leave the bytes
  // around it looking right. The slow term i / 251 shifts the pattern by about 16 over such a
  // block.
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread reader([this, &received] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(ReadEnd(), buffer, sizeof buffer)) > 0) {
      received.append(buffer, got);
      // With full reads of 4096 bytes this holds once in every 64 KiB, and the pause lets the pipe
      // fill up again.
      if (received.size() % (64 * 1024) < sizeof buffer) std::this_thread::sleep_for(1ms);
    }
  });
  EXPECT_TRUE(WriteAll(WriteEnd(), sent));
  // The reader's loop ends only at the end of input, so joining before this close would hang. The
  // join also makes it valid to look at received without a lock.
  CloseWriteEnd();
  reader.join();
  EXPECT_TRUE(received == sent);
}

TEST(WriteAll, FailsWhenNobodyCanReceive) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // With the default action, writing to a pipe that has no reader would kill the test process.
  // Ignored, the signal turns into a failed write with EPIPE, which WriteAll must report as false.
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  EXPECT_FALSE(WriteAll(ends[1], "lost"));
  close(ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
