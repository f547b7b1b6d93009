// The console calls for a POSIX terminal. The terminal's screen is the
// screen buffer: its size comes from the terminal, the cursor is asked of it
// once and then carried here, and every call that changes the screen sends
// its whole effect as one write of escape sequences. Handles that are no
// terminal are no console: the calls fail on them and write nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

#include "posix_layer.h"
#include "terminal.h"
#include "winapi.h"

namespace {

// Long enough for a terminal across a slow remote link; short enough that a
// terminal which never answers costs no more than a blink.
constexpr std::chrono::milliseconds kCursorQueryBudget{400};

// Used when the terminal does not report its size.
constexpr int kFallbackColumns = 80;
constexpr int kFallbackRows = 24;
constexpr int kMaxExtent = 0x7FFF;  // positions are 16-bit

constexpr DWORD kProcessedInput = 0x0001;
constexpr DWORD kLineInput = 0x0002;
constexpr DWORD kEchoInput = 0x0004;

constexpr WORD kReportedAttribute = 7;

struct CarriedCursor {
  bool known = false;
  dev_t device = 0;
  int x = 0;
  int y = 0;
};
CarriedCursor carried_cursor;

DWORD output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// The settings found before the first SetConsoleMode on an input terminal,
// and a descriptor of that terminal kept open to put them back. Written
// before settings_saved is set, so a signal handler sees them whole.
termios original_settings;
int original_settings_fd = -1;
volatile sig_atomic_t settings_saved = 0;

// A terminal that left the cursor query unanswered: its late answer must not
// reach the shell as typed input.
volatile sig_atomic_t unanswered_query_fd = -1;

// Registered console control handlers, newest last. Changed only with the
// console signals blocked, so the signal handler never sees a half change.
constexpr int kMaxControlHandlers = 8;
PHANDLER_ROUTINE control_handlers[kMaxControlHandlers];
int control_handler_count = 0;
bool control_events_ignored = false;
bool control_signals_installed = false;

constexpr int kControlSignals[] = {SIGINT, SIGQUIT, SIGHUP};

void IgnoreJobControlStops() {
  // A background job must neither stop on a terminal operation nor hang.
  static bool done = false;
  if (done) return;
  done = true;
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
}

// The descriptor behind a handle when it is a terminal, otherwise -1.
int TerminalDescriptor(HANDLE handle) {
  const int fd = DescriptorFromHandle(handle);
  if (fd < 0 || isatty(fd) == 0) return -1;
  IgnoreJobControlStops();
  return fd;
}

bool IsInputDescriptor(int fd) {
  if (fd == STDIN_FILENO) return true;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}

bool InForeground(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground >= 0 && foreground == getpgrp();
}

dev_t DeviceOf(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

// The terminal behind fd, opened for reading and writing.
int OpenSameTerminal(int fd) {
  const dev_t device = DeviceOf(fd);
  const int controlling = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controlling >= 0) {
    if (DeviceOf(controlling) == device) return controlling;
    close(controlling);
  }
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
}

struct Geometry {
  int columns;
  int rows;
};

Geometry TerminalGeometry(int fd) {
  winsize size{};
  Geometry geometry{kFallbackColumns, kFallbackRows};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    geometry = {std::min<int>(size.ws_col, kMaxExtent), std::min<int>(size.ws_row, kMaxExtent)};
  }
  return geometry;
}

// Asks the terminal where its cursor is. Without an answer the cursor is
// taken to stand at the start of the last row: output then scrolls the
// screen up rather than overwriting what is on it.
void AskCursor(int fd, Geometry geometry) {
  carried_cursor = {true, DeviceOf(fd), 0, geometry.rows - 1};
  if (!InForeground(fd)) return;  // a background job must not read the terminal
  const int terminal = OpenSameTerminal(fd);
  if (terminal < 0) return;
  termios settings;
  if (tcgetattr(terminal, &settings) != 0) {
    close(terminal);
    return;
  }
  termios quiet = settings;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  std::optional<CursorReport> report;
  if (tcsetattr(terminal, TCSANOW, &quiet) == 0 && WriteAll(terminal, "\x1b[6n")) {
    report = ReadCursorReport(terminal, kCursorQueryBudget);
  }
  if (report) {
    carried_cursor.x = std::clamp(report->column - 1, 0, geometry.columns - 1);
    carried_cursor.y = std::clamp(report->row - 1, 0, geometry.rows - 1);
  } else {
    tcflush(terminal, TCIFLUSH);
  }
  tcsetattr(terminal, TCSANOW, &settings);
  if (report || unanswered_query_fd >= 0) {
    close(terminal);
  } else {
    unanswered_query_fd = terminal;  // flushed again at exit
  }
}

// Size from the terminal every time; the cursor carried, kept inside it.
Geometry ScreenOf(int fd) {
  const Geometry geometry = TerminalGeometry(fd);
  if (!carried_cursor.known || carried_cursor.device != DeviceOf(fd)) AskCursor(fd, geometry);
  carried_cursor.x = std::min(carried_cursor.x, geometry.columns - 1);
  carried_cursor.y = std::min(carried_cursor.y, geometry.rows - 1);
  return geometry;
}

// Ends an operation: the terminal's own attributes, and its cursor where
// the console's cursor is.
void AppendOperationEnd(std::string& out) {
  AppendAttributeReset(out);
  AppendCursorMove(out, carried_cursor.x, carried_cursor.y);
}

void BlockControlSignals(sigset_t* previous) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : kControlSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, previous);
}

// Does what the system would do without the program's handlers: the
// terminal is put right, then the signal ends the process when this
// handler returns and unblocks it.
void TakeDefaultAction(int signal_number) {
  RestoreTerminalSettings();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

extern "C" void OnControlSignal(int signal_number) {
  const int saved_errno = errno;
  const DWORD event = signal_number == SIGINT    ? CTRL_C_EVENT
                      : signal_number == SIGQUIT ? CTRL_BREAK_EVENT
                                                 : CTRL_CLOSE_EVENT;
  bool handled = control_events_ignored && event != CTRL_CLOSE_EVENT;
  for (int i = control_handler_count - 1; i >= 0 && !handled; --i) {
    handled = control_handlers[i](event) != FALSE;
  }
  if (!handled) TakeDefaultAction(signal_number);
  errno = saved_errno;
}

extern "C" void OnTerminate(int signal_number) { TakeDefaultAction(signal_number); }

void InstallSignalHandler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int blocked : kControlSignals) sigaddset(&action.sa_mask, blocked);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void SaveOriginalSettings(int fd, const termios& settings) {
  if (settings_saved != 0) return;
  const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return;
  original_settings = settings;
  original_settings_fd = kept;
  settings_saved = 1;
  // SIGTERM still ends the program, but no longer with echo left off.
  struct sigaction current {};
  if (sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    InstallSignalHandler(SIGTERM, OnTerminate);
  }
}

}  // namespace

void RestoreTerminalSettings() {
  if (settings_saved != 0) tcsetattr(original_settings_fd, TCSANOW, &original_settings);
  if (unanswered_query_fd >= 0) tcflush(unanswered_query_fd, TCIFLUSH);
}

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      return HandleFromDescriptor(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
      return HandleFromDescriptor(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
      return HandleFromDescriptor(STDERR_FILENO);
    default:
      return INVALID_HANDLE_VALUE;
  }
}

HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  if (name == nullptr || strcasecmp(name, "CONIN$") != 0) return INVALID_HANDLE_VALUE;
  const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return fd < 0 ? INVALID_HANDLE_VALUE : HandleFromDescriptor(fd);
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || mode == nullptr) return FALSE;
  if (!IsInputDescriptor(fd)) {
    *mode = output_mode;
    return TRUE;
  }
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return FALSE;
  *mode = ((settings.c_lflag & ISIG) != 0 ? kProcessedInput : 0) |
          ((settings.c_lflag & ICANON) != 0 ? kLineInput : 0) |
          ((settings.c_lflag & ECHO) != 0 ? kEchoInput : 0);
  return TRUE;
}

// Output modes change nothing here: every call draws cells, never a stream.
// Input modes become terminal settings, which are put back at exit: a shell
// left without echo is broken for every later command.
BOOL SetConsoleMode(HANDLE console, DWORD mode) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0) return FALSE;
  if (!IsInputDescriptor(fd)) {
    output_mode = mode;
    return TRUE;
  }
  if (!InForeground(fd)) return FALSE;  // the terminal belongs to another job
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return FALSE;
  SaveOriginalSettings(fd, settings);
  const auto set = [&settings](tcflag_t flag, bool on) {
    settings.c_lflag = on ? (settings.c_lflag | flag) : (settings.c_lflag & ~flag);
  };
  set(ISIG, (mode & kProcessedInput) != 0);
  set(ICANON, (mode & kLineInput) != 0);
  set(ECHO, (mode & kEchoInput) != 0);
  if ((mode & kLineInput) == 0) {
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
  }
  return tcsetattr(fd, TCSANOW, &settings) == 0 ? TRUE : FALSE;
}

// SIGINT is Ctrl+C, SIGQUIT the terminal's break key, SIGHUP the window
// closing. A handler answering TRUE keeps the signal from ending the process.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  sigset_t previous;
  BlockControlSignals(&previous);
  BOOL result = TRUE;
  if (handler == nullptr) {
    control_events_ignored = add != FALSE;
  } else if (add != FALSE) {
    if (control_handler_count < kMaxControlHandlers) {
      control_handlers[control_handler_count++] = handler;
    } else {
      result = FALSE;
    }
  } else {
    int i = control_handler_count - 1;
    while (i >= 0 && control_handlers[i] != handler) --i;
    if (i < 0) {
      result = FALSE;
    } else {
      std::copy(control_handlers + i + 1, control_handlers + control_handler_count,
                control_handlers + i);
      --control_handler_count;
    }
  }
  if (!control_signals_installed && result != FALSE) {
    control_signals_installed = true;
    for (const int signal_number : kControlSignals) {
      InstallSignalHandler(signal_number, OnControlSignal);
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || info == nullptr) return FALSE;
  const Geometry geometry = ScreenOf(fd);
  const auto columns = static_cast<SHORT>(geometry.columns);
  const auto rows = static_cast<SHORT>(geometry.rows);
  info->dwSize = {columns, rows};
  info->dwCursorPosition = {static_cast<SHORT>(carried_cursor.x),
                            static_cast<SHORT>(carried_cursor.y)};
  info->wAttributes = kReportedAttribute;
  info->srWindow = {0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  info->dwMaximumWindowSize = {columns, rows};
  return TRUE;
}

BOOL WriteConsoleOutputA(HANDLE console, const CHAR_INFO* buffer, COORD buffer_size,
                         COORD buffer_origin, SMALL_RECT* write_region) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || buffer == nullptr || write_region == nullptr) return FALSE;
  if (buffer_origin.X < 0 || buffer_origin.Y < 0 || buffer_origin.X >= buffer_size.X ||
      buffer_origin.Y >= buffer_size.Y) {
    return FALSE;
  }
  const Geometry geometry = ScreenOf(fd);
  const SMALL_RECT asked = *write_region;
  // The cells drawn lie inside the screen, the write region and the buffer.
  const int left = std::max<int>(asked.Left, 0);
  const int top = std::max<int>(asked.Top, 0);
  const int right = std::min({static_cast<int>(asked.Right), geometry.columns - 1,
                              asked.Left + (buffer_size.X - buffer_origin.X) - 1});
  const int bottom = std::min({static_cast<int>(asked.Bottom), geometry.rows - 1,
                               asked.Top + (buffer_size.Y - buffer_origin.Y) - 1});
  if (left > right || top > bottom) {
    *write_region = {asked.Left, asked.Top, static_cast<SHORT>(asked.Left - 1),
                     static_cast<SHORT>(asked.Top - 1)};
    return TRUE;
  }
  std::string out;
  for (int row = top; row <= bottom; ++row) {
    const std::ptrdiff_t row_start =
        static_cast<std::ptrdiff_t>(buffer_origin.Y + row - asked.Top) * buffer_size.X;
    const CHAR_INFO* cells = buffer + row_start + buffer_origin.X + (left - asked.Left);
    AppendCellRow(out, left, row, cells, right - left + 1);
  }
  AppendOperationEnd(out);
  *write_region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                   static_cast<SHORT>(bottom)};
  return WriteAll(fd, out) ? TRUE : FALSE;
}

// Only the scroll of the whole screen up by one row is offered: a line feed
// on the bottom row moves the top row into the terminal's scrollback, where
// scrolling with CSI S would lose it in several terminals. The terminal
// fills the new row with the background colour in force, the fill's own.
BOOL ScrollConsoleScreenBufferA(HANDLE console, const SMALL_RECT* scroll_rectangle,
                                const SMALL_RECT* clip_rectangle, COORD destination_origin,
                                const CHAR_INFO* fill) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0 || scroll_rectangle == nullptr || fill == nullptr) return FALSE;
  const Geometry geometry = ScreenOf(fd);
  const SMALL_RECT& moved = *scroll_rectangle;
  const bool whole_screen_up_one_row =
      moved.Left == 0 && moved.Top == 1 && moved.Right == geometry.columns - 1 &&
      moved.Bottom == geometry.rows - 1 && destination_origin.X == 0 && destination_origin.Y == 0;
  const bool clip_is_whole_screen =
      clip_rectangle == nullptr ||
      (clip_rectangle->Left <= 0 && clip_rectangle->Top <= 0 &&
       clip_rectangle->Right >= geometry.columns - 1 && clip_rectangle->Bottom >= geometry.rows - 1);
  const bool blank_fill = fill->Char.AsciiChar == ' ' || fill->Char.AsciiChar == '\0';
  if (!whole_screen_up_one_row || !clip_is_whole_screen || !blank_fill) return FALSE;
  std::string out;
  AppendCursorMove(out, 0, geometry.rows - 1);
  AppendAttribute(out, static_cast<WORD>(fill->Attributes & 0xFF));
  out += '\n';
  AppendOperationEnd(out);
  return WriteAll(fd, out) ? TRUE : FALSE;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position) {
  const int fd = TerminalDescriptor(console);
  if (fd < 0) return FALSE;
  const Geometry geometry = TerminalGeometry(fd);
  if (position.X < 0 || position.Y < 0 || position.X >= geometry.columns ||
      position.Y >= geometry.rows) {
    return FALSE;
  }
  carried_cursor = {true, DeviceOf(fd), position.X, position.Y};
  std::string out;
  AppendCursorMove(out, position.X, position.Y);
  return WriteAll(fd, out) ? TRUE : FALSE;
}
