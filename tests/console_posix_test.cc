// The POSIX layer's Windows calls on real descriptors: a pseudo-terminal for
// a console, a pipe for everything that is not one, signals for the console
// control handler, and the process services.
#include <fcntl.h>
#include <poll.h>
#if __has_include(<pty.h>)  // Linux; the BSDs and macOS declare openpty in <util.h>
#include <pty.h>
#else
#include <util.h>
#endif
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/startup.h"
#include "posix_layer.h"
#include "winapi.h"

namespace {

// In the console's zero-based coordinates the last column is 9 and the last row 4; in the escape
// sequences expected below, which count from one, they are 10 and 5.
constexpr int kColumns = 10;
constexpr int kRows = 5;

// Everything written to the terminal so far, without waiting for more.
std::string Drain(int fd) {
  std::string bytes;
  pollfd waiting{fd, POLLIN, 0};
  char buffer[4096];
  // Each round waits up to 50 ms, so an empty result means that nothing arrived in that time. A
  // pipe whose write end is closed reports a hang-up without POLLIN once it is empty, which ends
  // the loop at once.
  while (poll(&waiting, 1, 50) > 0 && (waiting.revents & POLLIN) != 0) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::vector<CHAR_INFO> Cells(std::string_view text) {
  std::vector<CHAR_INFO> cells(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Char is a union and AsciiChar covers only its low byte, so the whole is cleared first.
    // Attribute 7, light grey on black, is what the drawing tests expect back as 37;40.
    cells[i].Char.UnicodeChar = 0;
    cells[i].Char.AsciiChar = text[i];
    cells[i].Attributes = 7;
  }
  return cells;
}

// A terminal of kColumns by kRows that passes bytes through untouched. The
// test process is not in its foreground process group, so the layer does
// not ask it for the cursor and starts from the start of the last row.
class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    termios settings;
    ASSERT_EQ(tcgetattr(slave_, &settings), 0);
    // Raw mode turns off output processing, so a line feed written to the slave reaches the master
    // as one byte and not as a carriage return and line feed. The exact byte comparisons rest on
    // this.
    cfmakeraw(&settings);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
    console_ = HandleFromDescriptor(slave_);
  }
  // This runs even when an assertion in SetUp has failed; a descriptor still at -1 then only makes
  // close fail.
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  int master_ = -1;
  int slave_ = -1;
  HANDLE console_ = nullptr;
};

TEST_F(TerminalTest, ReportsTheTerminalSizeAndTheFallbackCursor) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info));
  EXPECT_EQ(info.dwSize.X, kColumns);
  EXPECT_EQ(info.dwSize.Y, kRows);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, kRows - 1);
  EXPECT_EQ(info.wAttributes, 7);
  DWORD mode = 0;
  EXPECT_TRUE(GetConsoleMode(console_, &mode));
}

TEST_F(TerminalTest, CarriesTheCursorAndFollowsAResize) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, COORD{7, 3}));
  // COORD holds column then row from zero, the sequence row then column from one: {7, 3} becomes
  // 4;8.
  EXPECT_EQ(Drain(master_), "\x1b[4;8H");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 7);
  EXPECT_EQ(info.dwCursorPosition.Y, 3);

  winsize smaller{};
  smaller.ws_col = 4;
  smaller.ws_row = 2;
  ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &smaller), 0);
  // The size is asked anew on each call, and the carried cursor is pulled inside it: {7, 3} on a 4
  // by 2 screen becomes {3, 1}.
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &info));
  EXPECT_EQ(info.dwSize.X, 4);
  EXPECT_EQ(info.dwCursorPosition.X, 3);
  EXPECT_EQ(info.dwCursorPosition.Y, 1);
}

TEST_F(TerminalTest, RefusesACursorOutsideTheScreen) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, COORD{0, 0}));
  // The bytes of the setup move are discarded, so the last check sees only what the refused calls
  // wrote.
  Drain(master_);
  // Each position is one step past an edge: the column after the last, the row after the last, and
  // the column before the first.
  for (const COORD outside : {COORD{kColumns, 0}, COORD{0, kRows}, COORD{-1, 0}}) {
    EXPECT_FALSE(SetConsoleCursorPosition(console_, outside));
  }
  EXPECT_EQ(Drain(master_), "");
}

TEST_F(TerminalTest, DrawsCellsThenPutsBackAttributesAndCursor) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, COORD{5, 3}));
  Drain(master_);
  const auto cells = Cells("a\nc");
  SMALL_RECT region{2, 1, 4, 1};
  ASSERT_TRUE(WriteConsoleOutputA(console_, cells.data(), COORD{3, 1}, COORD{0, 0}, &region));
  // The drawing starts at column 2, row 1, hence 2;3. The byte 0x0A is drawn as its code page 437
  // picture, U+25D9 in UTF-8, and does not move the cursor. After the attribute reset, the cursor
  // returns to {5, 3} as 4;6. The literal is split before the c because c is a hexadecimal digit
  // and would be read as part of \x99.
  EXPECT_EQ(Drain(master_), "\x1b[2;3H\x1b[37;40ma\xe2\x97\x99" "c\x1b[0m\x1b[4;6H");
}

TEST_F(TerminalTest, ClipsCellsToTheScreen) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, COORD{0, 0}));
  Drain(master_);
  const auto cells = Cells("abcdef");
  // Columns 7 to 12 are asked for and the screen ends at 9, so only abc is drawn, and the call
  // writes the clipped right edge back into region.
  SMALL_RECT region{7, 4, 12, 4};
  ASSERT_TRUE(WriteConsoleOutputA(console_, cells.data(), COORD{6, 1}, COORD{0, 0}, &region));
  EXPECT_EQ(Drain(master_), "\x1b[5;8H\x1b[37;40mabc\x1b[0m\x1b[1;1H");
  EXPECT_EQ(region.Left, 7);
  EXPECT_EQ(region.Right, kColumns - 1);
}

TEST_F(TerminalTest, ScrollsTheWholeScreenWithALineFeedOnTheLastRow) {
  ASSERT_TRUE(SetConsoleCursorPosition(console_, COORD{2, 4}));
  Drain(master_);
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 7;
  const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
  // Rows 1 to 4 move to row 0, one line up. The layer gets this by going to the last row and
  // sending a line feed, which makes the terminal scroll itself, then returns the cursor to {2,
  // 4}, sent as 5;3.
  ASSERT_TRUE(ScrollConsoleScreenBufferA(console_, &whole, nullptr, COORD{0, 0}, &fill));
  EXPECT_EQ(Drain(master_), "\x1b[5;1H\x1b[37;40m\n\x1b[0m\x1b[5;3H");
}

TEST_F(TerminalTest, RefusesEveryOtherScroll) {
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 7;
  CHAR_INFO letter_fill = fill;
  letter_fill.Char.AsciiChar = 'x';
  const SMALL_RECT whole{0, 1, kColumns - 1, kRows - 1};
  const SMALL_RECT part{0, 2, kColumns - 1, kRows - 1};
  const SMALL_RECT narrower{0, 1, kColumns - 2, kRows - 1};
  const SMALL_RECT clip{0, 0, 3, 3};
  // Each call departs from the accepted scroll in one point: first row, width, target row, clip
  // rectangle, fill character. A refusal must also send nothing.
  EXPECT_FALSE(ScrollConsoleScreenBufferA(console_, &part, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(console_, &narrower, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(console_, &whole, nullptr, COORD{0, 1}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(console_, &whole, &clip, COORD{0, 0}, &fill));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(console_, &whole, nullptr, COORD{0, 0}, &letter_fill));
  EXPECT_EQ(Drain(master_), "");
}

TEST_F(TerminalTest, InputModeFollowsTheTerminalSettings) {
  // The slave is opened again by name for reading only, as an input; O_NOCTTY keeps it from
  // becoming the controlling terminal of the test process.
  const int input = open(ptsname(master_), O_RDONLY | O_NOCTTY);
  ASSERT_GE(input, 0);
  termios settings;
  ASSERT_EQ(tcgetattr(input, &settings), 0);
  // SetUp's raw mode cleared all three flags. Canonical mode gives 0x0002 and echo 0x0004,
  // together 6; ISIG stays off, so 0x0001 must be absent.
  settings.c_lflag |= ICANON | ECHO;
  settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  ASSERT_EQ(tcsetattr(input, TCSANOW, &settings), 0);
  DWORD mode = 0;
  EXPECT_TRUE(GetConsoleMode(HandleFromDescriptor(input), &mode));
  EXPECT_EQ(mode, 0x0006u);  // line input and echo, no processed input
  close(input);
}

TEST(NotATerminal, EveryConsoleCallFailsAndNothingIsWritten) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const HANDLE pipe_handle = HandleFromDescriptor(ends[1]);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const auto cells = Cells("abc");
  SMALL_RECT region{0, 0, 2, 0};
  CHAR_INFO fill = cells[0];
  const SMALL_RECT whole{0, 1, 79, 23};
  EXPECT_FALSE(GetConsoleMode(pipe_handle, &mode));
  EXPECT_FALSE(SetConsoleMode(pipe_handle, 3));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(pipe_handle, &info));
  EXPECT_FALSE(WriteConsoleOutputA(pipe_handle, cells.data(), COORD{3, 1}, COORD{0, 0}, &region));
  EXPECT_FALSE(ScrollConsoleScreenBufferA(pipe_handle, &whole, nullptr, COORD{0, 0}, &fill));
  EXPECT_FALSE(SetConsoleCursorPosition(pipe_handle, COORD{0, 0}));
  EXPECT_FALSE(GetConsoleMode(INVALID_HANDLE_VALUE, &mode));
  EXPECT_FALSE(GetConsoleMode(nullptr, &mode));
  // With the only write end closed, Drain meets the hang-up instead of waiting for more bytes.
  close(ends[1]);
  EXPECT_EQ(Drain(ends[0]), "");
  close(ends[0]);
}

TEST(StandardHandles, AreNeverNullAndDistinct) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  for (const HANDLE handle : {input, output, error}) {
    // Standard input is descriptor 0, so a handle made by merely casting the number would be null.
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
  }
  EXPECT_NE(input, output);
  EXPECT_NE(output, error);
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
}

// ---------------------------------------------------------------- control handler

DWORD last_event = 0xFFFF;
// The count shows that a signal led to exactly one call. raise returns only after the signal's
// handler has run, so the tests read these variables right after it.
int events_seen = 0;

// TRUE means that the event is dealt with and the process goes on; FALSE, as from LetItEnd, leaves
// it to the next handler or to the default end.
BOOL KeepRunning(DWORD event) {
  last_event = event;
  ++events_seen;
  return TRUE;
}

BOOL LetItEnd(DWORD) { return FALSE; }

TEST(ConsoleControlHandler, SignalsBecomeConsoleEventsThatCanBeKept) {
  ASSERT_TRUE(SetConsoleCtrlHandler(KeepRunning, TRUE));
  const std::pair<int, DWORD> cases[] = {
      {SIGINT, CTRL_C_EVENT}, {SIGQUIT, CTRL_BREAK_EVENT}, {SIGHUP, CTRL_CLOSE_EVENT}};
  for (const auto& [signal_number, event] : cases) {
    const int seen_before = events_seen;
    raise(signal_number);
    EXPECT_EQ(events_seen, seen_before + 1) << "signal " << signal_number;
    EXPECT_EQ(last_event, event) << "signal " << signal_number;
  }
  EXPECT_TRUE(SetConsoleCtrlHandler(KeepRunning, FALSE));
  // The first removal took the only registration, so a second finds nothing to remove. It also
  // leaves no handler behind for later tests.
  EXPECT_FALSE(SetConsoleCtrlHandler(KeepRunning, FALSE));
}

TEST(ConsoleControlHandlerDeathTest, AnEventNobodyKeepsEndsTheProcess) {
  // In this style the child runs the test binary afresh, so handlers registered in it never reach
  // the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetConsoleCtrlHandler(LetItEnd, TRUE);
        raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "");
  // KeepRunning returns TRUE, so raise comes back and _exit(3) is reached; status 3 shows that the
  // process outlived SIGHUP.
  EXPECT_EXIT(
      {
        SetConsoleCtrlHandler(LetItEnd, TRUE);
        SetConsoleCtrlHandler(KeepRunning, TRUE);  // the newest is asked first
        raise(SIGHUP);
        _exit(3);
      },
      testing::ExitedWithCode(3), "");
}

// ---------------------------------------------------------------- process services

TEST(ExitProcessDeathTest, TheStatusCarriesTheLowEightBits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The status is the code modulo 256: 0xFFFFFFFB leaves 0xFB, which is 251, and 256 leaves 0.
  const std::pair<UINT, int> cases[] = {{0, 0}, {255, 255}, {0xFFFFFFFBu, 251}, {256, 0},
                                        {0x12345678u, 0x78}};
  for (const auto& [code, status] : cases) {
    EXPECT_EXIT(ExitProcess(code), testing::ExitedWithCode(status), "") << "code " << code;
  }
}

TEST(ThreadLocalStorage, SlotsRunOutAndComeBack) {
  std::vector<DWORD> slots;
  for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) {
    // The bound turns an allocator that never reports exhaustion into a failure instead of an
    // endless loop.
    ASSERT_LT(slots.size(), 4096u) << "slots never run out";
    slots.push_back(slot);
  }
  ASSERT_FALSE(slots.empty());
  int value = 0;
  EXPECT_TRUE(TlsSetValue(slots.back(), &value));
  EXPECT_TRUE(TlsFree(slots.back()));
  EXPECT_FALSE(TlsSetValue(slots.back(), &value));
  EXPECT_FALSE(TlsFree(slots.back()));
  // All other slots are taken, so the one just freed is the only possible answer. Taking it again
  // also lets the loop below free every slot once.
  EXPECT_EQ(TlsAlloc(), slots.back());
  for (const DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &value));
}

// With every thread-local slot taken, start-up cannot set up the main
// thread's state: the process ends with 255 and the terminal gets nothing.
TEST(StartupDeathTest, NoThreadLocalSlotEndsWith255BeforeAnyOutput) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child keeps the terminal opened here
  winsize size{};
  size.ws_col = kColumns;
  size.ws_row = kRows;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const char* const argv[] = {"vorka", "/h", "ff"};
  // The child's standard output is made the terminal, so any drawing would show up on the master.
  // The slots are used up in the child alone; the parent keeps its own.
  EXPECT_EXIT(
      {
        dup2(slave, STDOUT_FILENO);
        RememberProcessArguments(3, argv);
        while (TlsAlloc() != TLS_OUT_OF_INDEXES) {
        }
        ProcessEntry();
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EQ(Drain(master), "");
  close(slave);
  close(master);
}

TEST(GlobalMemory, ZeroInitialisedWhenAskedFor) {
  constexpr SIZE_T kBytes = 4096;
  void* block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kBytes);
  ASSERT_NE(block, nullptr);
  const std::vector<unsigned char> zeros(kBytes, 0);
  EXPECT_EQ(std::memcmp(block, zeros.data(), kBytes), 0);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(block), nullptr);
  // A request for zero bytes must still give a block, which is freed like any other, so null can
  // only mean failure.
  void* empty = GlobalAlloc(GMEM_FIXED, 0);
  EXPECT_NE(empty, nullptr);
  GlobalFree(empty);
}

TEST(CommandLine, IsRebuiltFromTheArgumentsHandedOver) {
  const char* const argv[] = {"vorka", "a b", "", "c\td"};
  RememberProcessArguments(4, argv);
  // A blank inside an argument brings quotes, and an empty argument becomes a quoted pair so that
  // it does not vanish; a tab alone is passed on unquoted.
  EXPECT_STREQ(GetCommandLineA(), "vorka \"a b\" \"\" c\td");
}

}  // namespace
