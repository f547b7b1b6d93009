// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "fake_winapi.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

struct FakeState {
  int columns = 80;
  int rows = 25;
  std::vector<fake::Cell> cells;
  COORD cursor{0, 0};
  int scrolls = 0;
  int writes = 0;
  int widest_write = 0;
  int out_of_buffer_requests = 0;
  bool output_is_console = true;
  bool error_is_console = true;
  bool input_is_console = true;
  DWORD output_mode = 0x1F;
  DWORD error_mode = 0x1F;
  DWORD input_mode = 0x1F;
  DWORD console_input_mode = 0x1F;
  HANDLE last_screen_handle = nullptr;
  std::string command_line = "vorka";
  bool fail_tls_alloc = false;
  bool fail_global_alloc = false;
  std::set<HANDLE> open_handles;
  std::set<DWORD> tls_slots;
  std::set<void*> blocks;
  DWORD next_tls_slot = 1;
  int com_depth = 0;
  PHANDLER_ROUTINE control_handler = nullptr;
  std::vector<std::string> calls;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialization.
FakeState& State() {
  static FakeState state;
  return state;
}

void Log(const char* name) { State().calls.emplace_back(name); }

// Cells lie row by row: at 80 columns, (3, 2) is cell 2 * 80 + 3 = 163. The index isn't checked,
// so the coordinates must lie on the screen.
fake::Cell& CellRef(int x, int y) {
  return State().cells[static_cast<std::size_t>(y * State().columns + x)];
}

bool IsScreen(HANDLE h) {
  FakeState& s = State();
  return (h == fake::kStandardOutput && s.output_is_console) ||
         (h == fake::kStandardError && s.error_is_console);
}

// Returns a pointer into the state, so that reading and setting a mode share one lookup; nullptr
// means the handle is no console. The handle opened as CONIN$ has a mode of its own, which stays
// available when standard input is redirected.
DWORD* ModeSlot(HANDLE h) {
  FakeState& s = State();
  if (h == fake::kStandardOutput && s.output_is_console) return &s.output_mode;
  if (h == fake::kStandardError && s.error_is_console) return &s.error_mode;
  if (h == fake::kStandardInput && s.input_is_console) return &s.input_mode;
  if (h == fake::kConsoleInput) return &s.console_input_mode;
  return nullptr;
}

}  // namespace

namespace fake {

void Reset(int columns, int rows) {
  FakeState& s = State();
  // Assigning a fresh state restores every default at once, so a field added later needs no line
  // here. The size and the cells depend on the arguments and must follow it.
  s = FakeState{};
  s.columns = columns;
  s.rows = rows;
  s.cells.assign(static_cast<std::size_t>(columns * rows), Cell{' ', 7});
}

void FillScreen(char ch, WORD attributes) {
  std::fill(State().cells.begin(), State().cells.end(), Cell{ch, attributes});
}

void SetCursor(int x, int y) {
  State().cursor = COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
}

COORD Cursor() { return State().cursor; }

Cell CellAt(int x, int y) { return CellRef(x, y); }

std::string RowText(int y) {
  std::string row;
  for (int x = 0; x < State().columns; ++x) row += CellRef(x, y).ch;
  return row;
}

std::vector<std::string> Lines() {
  std::vector<std::string> lines;
  for (int y = 0; y < State().rows; ++y) {
    std::string row = RowText(y);
    // In a row of blanks nothing is found: npos + 1 wraps to 0, and the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    lines.push_back(row);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

int ScrollCount() { return State().scrolls; }
int WriteCount() { return State().writes; }
int WidestWrite() { return State().widest_write; }
int OutOfBufferRequests() { return State().out_of_buffer_requests; }

void SetStandardOutputIsConsole(bool is_console) { State().output_is_console = is_console; }
void SetStandardErrorIsConsole(bool is_console) { State().error_is_console = is_console; }
void SetStandardInputIsConsole(bool is_console) { State().input_is_console = is_console; }

DWORD ModeOf(HANDLE handle) {
  DWORD* slot = ModeSlot(handle);
  return slot ? *slot : 0;
}

HANDLE LastScreenHandle() { return State().last_screen_handle; }

void SetCommandLine(const std::string& command_line) { State().command_line = command_line; }
void FailTlsAlloc(bool fail) { State().fail_tls_alloc = fail; }
void FailGlobalAlloc(bool fail) { State().fail_global_alloc = fail; }

// The COM depth must be exactly 0: one CoUninitialize too many leaves -1 and fails this as well.
bool AllReleased() {
  const FakeState& s = State();
  return s.open_handles.empty() && s.tls_slots.empty() && s.blocks.empty() && s.com_depth == 0;
}

PHANDLER_ROUTINE ControlHandler() { return State().control_handler; }

const std::vector<std::string>& Calls() { return State().calls; }
void ClearCalls() { State().calls.clear(); }

}  // namespace fake

// The stand-in calls themselves.

HRESULT CoInitialize(LPVOID) {
  Log("CoInitialize");
  ++State().com_depth;
  return 0;
}

void CoUninitialize() {
  Log("CoUninitialize");
  --State().com_depth;
}

LPSTR GetCommandLineA() {
  Log("GetCommandLineA");
  // Points into the state's own string, so a later SetCommandLine or Reset can invalidate it.
  return State().command_line.data();
}

DWORD TlsAlloc() {
  Log("TlsAlloc");
  FakeState& s = State();
  if (s.fail_tls_alloc) return TLS_OUT_OF_INDEXES;
  s.tls_slots.insert(s.next_tls_slot);
  // Slot numbers start at 1 and aren't handed out again before a Reset, so using a slot after
  // TlsFree fails instead of hitting a newer one.
  return s.next_tls_slot++;
}

// The value is dropped; only whether the slot is currently allocated decides the result.
BOOL TlsSetValue(DWORD index, LPVOID) {
  Log("TlsSetValue");
  return State().tls_slots.count(index) ? TRUE : FALSE;
}

BOOL TlsFree(DWORD index) {
  Log("TlsFree");
  return State().tls_slots.erase(index) ? TRUE : FALSE;
}

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  Log("GlobalAlloc");
  FakeState& s = State();
  if (s.fail_global_alloc) return nullptr;
  // Zeroed whatever the flags say. A request for 0 bytes takes one, so that it still yields a real
  // block to track.
  void* block = std::calloc(bytes ? bytes : 1, 1);
  s.blocks.insert(block);
  return block;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  Log("GlobalFree");
  // Only a block that is still tracked is freed; a second call with the same pointer changes
  // nothing but the log.
  if (State().blocks.erase(memory)) std::free(memory);
  return nullptr;
}

BOOL CloseHandle(HANDLE handle) {
  Log("CloseHandle");
  // Only the handle from CreateFileA ever enters this set, so closing a standard handle returns
  // FALSE.
  return State().open_handles.erase(handle) ? TRUE : FALSE;
}

void ExitProcess(UINT exit_code) {
  Log("ExitProcess");
  // Throwing keeps control from returning to the caller, which may rely on this call never coming
  // back.
  throw fake::ProcessExited{exit_code};
}

HANDLE GetStdHandle(DWORD which) {
  Log("GetStdHandle");
  if (which == STD_INPUT_HANDLE) return fake::kStandardInput;
  if (which == STD_OUTPUT_HANDLE) return fake::kStandardOutput;
  if (which == STD_ERROR_HANDLE) return fake::kStandardError;
  return INVALID_HANDLE_VALUE;
}

HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  Log("CreateFileA");
  if (std::string(name) != "CONIN$") return INVALID_HANDLE_VALUE;
  State().open_handles.insert(fake::kConsoleInput);
  return fake::kConsoleInput;
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  Log("GetConsoleMode");
  DWORD* slot = ModeSlot(console);
  if (!slot) return FALSE;
  *mode = *slot;
  return TRUE;
}

BOOL SetConsoleMode(HANDLE console, DWORD mode) {
  Log("SetConsoleMode");
  DWORD* slot = ModeSlot(console);
  if (!slot) return FALSE;
  *slot = mode;
  return TRUE;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  Log("SetConsoleCtrlHandler");
  // Holds a single handler, not a chain: adding replaces the previous one, and removing clears it
  // whichever handler is named.
  State().control_handler = add ? handler : nullptr;
  return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info) {
  Log("GetConsoleScreenBufferInfo");
  FakeState& s = State();
  // Noted before the check, so a test can also see a call made on a redirected handle.
  s.last_screen_handle = console;
  if (!IsScreen(console)) return FALSE;
  info->dwSize = COORD{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)};
  info->dwCursorPosition = s.cursor;
  info->wAttributes = 0x1F;  // the console's own colours, which the program must not use
  // The window's edges are inclusive: 80 columns give 0 to 79.
  info->srWindow = SMALL_RECT{0, 0, static_cast<SHORT>(s.columns - 1), static_cast<SHORT>(s.rows - 1)};
  info->dwMaximumWindowSize = info->dwSize;
  return TRUE;
}

BOOL WriteConsoleOutputA(HANDLE console, const CHAR_INFO* buffer, COORD buffer_size,
                         COORD buffer_origin, SMALL_RECT* write_region) {
  Log("WriteConsoleOutputA");
  FakeState& s = State();
  s.last_screen_handle = console;
  if (!IsScreen(console)) return FALSE;
  ++s.writes;
  // Clipped to the screen buffer, as the console does.
  const int left = std::max<int>(write_region->Left, 0);
  const int top = std::max<int>(write_region->Top, 0);
  const int right = std::min<int>(write_region->Right, s.columns - 1);
  const int bottom = std::min<int>(write_region->Bottom, s.rows - 1);
  // Measured on the region as requested, before clipping: Left 70 and Right 89 count as 20 cells
  // even on an 80-column screen.
  s.widest_write = std::max(s.widest_write, write_region->Right - write_region->Left + 1);
  const SMALL_RECT& r = *write_region;
  // Both the screen and the caller's cells are checked. With origin 0, a region from 0 to 79 needs
  // a buffer 80 wide: at 79 the test 79 >= 79 holds and the request is counted.
  if (r.Left < 0 || r.Top < 0 || r.Right >= s.columns || r.Bottom >= s.rows || r.Left > r.Right ||
      r.Top > r.Bottom || buffer_origin.X + (r.Right - r.Left) >= buffer_size.X ||
      buffer_origin.Y + (r.Bottom - r.Top) >= buffer_size.Y) {
    ++s.out_of_buffer_requests;
  }
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      // Offsets are taken from the unclipped corner, so clipping skips source cells rather than
      // shifting them: with Left at -2, screen column 0 takes the third cell of its row.
      const int bx = buffer_origin.X + (x - write_region->Left);
      const int by = buffer_origin.Y + (y - write_region->Top);
      if (bx >= buffer_size.X || by >= buffer_size.Y) continue;
      const CHAR_INFO& from = buffer[by * buffer_size.X + bx];
      CellRef(x, y) = fake::Cell{from.Char.AsciiChar, from.Attributes};
    }
  }
  return TRUE;
}

BOOL ScrollConsoleScreenBufferA(HANDLE console, const SMALL_RECT* scroll_rectangle,
                                const SMALL_RECT* clip_rectangle, COORD destination_origin,
                                const CHAR_INFO* fill) {
  Log("ScrollConsoleScreenBufferA");
  FakeState& s = State();
  s.last_screen_handle = console;
  if (!IsScreen(console) || clip_rectangle != nullptr) return FALSE;  // the program never clips
  ++s.scrolls;
  const SMALL_RECT& r = *scroll_rectangle;
  if (r.Left < 0 || r.Top < 0 || r.Right >= s.columns || r.Bottom >= s.rows) ++s.out_of_buffer_requests;
  // The source is copied out first because source and destination may overlap.
  std::vector<fake::Cell> moved;
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) moved.push_back(CellRef(x, y));
  // Filling comes before placing, so that moved cells win where the two overlap. Moving rows 1 to
  // 24 up by one blanks them all, then the copies cover rows 0 to 23 and only row 24 stays filled.
  for (int y = r.Top; y <= r.Bottom; ++y)
    for (int x = r.Left; x <= r.Right; ++x) CellRef(x, y) = fake::Cell{fill->Char.AsciiChar, fill->Attributes};
  const int width = r.Right - r.Left + 1;
  for (std::size_t i = 0; i < moved.size(); ++i) {
    // Turns the running index back into a place: at width 80, cell 163 goes 3 columns right and 2
    // rows below the destination. Cells landing past the right or bottom edge are dropped.
    const int x = destination_origin.X + static_cast<int>(i) % width;
    const int y = destination_origin.Y + static_cast<int>(i) / width;
    if (x < s.columns && y < s.rows) CellRef(x, y) = moved[i];
  }
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE console, COORD position) {
  Log("SetConsoleCursorPosition");
  FakeState& s = State();
  s.last_screen_handle = console;
  if (!IsScreen(console)) return FALSE;
  // A refused position leaves the cursor where it was.
  if (position.X < 0 || position.Y < 0 || position.X >= s.columns || position.Y >= s.rows) {
    ++s.out_of_buffer_requests;
    return FALSE;
  }
  s.cursor = position;
  return TRUE;
}
