// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
#include "console/startup.h"

#include <cstdint>

#include "console/console.h"
#include "front/front.h"
#include "platform/fpu.h"

namespace {

// The console input buffer, opened at start-up only to be closed at shutdown.
HANDLE ConsoleInputHandle = INVALID_HANDLE_VALUE;

// Output mode left on the screen buffer: processed output, wrap at end of line.
constexpr DWORD kOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
// Input mode left on standard input: no line input, no echo, no processed keys.
constexpr DWORD kInputMode = 0;
// The main thread's state block. Nothing is read back from it; start-up only
// has to prove that a slot and memory for it exist.
constexpr SIZE_T kThreadStateBytes = 64;

[[noreturn]] void StartupFailureExit() {
  CoUninitialize();
  ExitProcess(kStartupFailureStatus);
}

// Standard handles, CONIN$, console modes and the control handler.
void PrepareConsole() {
  const HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
  OutputHandle = standard_error;
  const HANDLE standard_input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  ConsoleInputHandle =
      CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD output_mode = 0;
  if (GetConsoleMode(standard_output, &output_mode)) OutputHandle = standard_output;
  // Results are not examined: on a handle that is no console these calls fail
  // and change nothing.
  SetConsoleMode(OutputHandle, kOutputMode);
  SetConsoleMode(standard_input, kInputMode);
  SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
}

}  // namespace

BOOL WINAPI ConsoleControlHandler(DWORD control_type) {
  // Answering TRUE keeps the system from ending the process; the run then
  // reaches its own end and exit status.
  switch (control_type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      return TRUE;
    default:
      return FALSE;
  }
}

void ProcessEntry() {
  CoInitialize(nullptr);
  PrepareConsole();
  CommandTail = SkipProgramName(GetCommandLineA());

  const DWORD thread_state_slot = TlsAlloc();
  if (thread_state_slot == TLS_OUT_OF_INDEXES) StartupFailureExit();
  const HGLOBAL thread_state = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kThreadStateBytes);
  if (thread_state == nullptr) StartupFailureExit();
  TlsSetValue(thread_state_slot, thread_state);

  ForegroundColor = 7;
  BackgroundColor = 0;
  ScrollPending = false;
  LoadFloatingPointControlWord(kExtendedControlWord);

  const std::int32_t status = RunMain();

  if (ConsoleInputHandle != INVALID_HANDLE_VALUE) CloseHandle(ConsoleInputHandle);
  GlobalFree(thread_state);
  TlsSetValue(thread_state_slot, nullptr);
  TlsFree(thread_state_slot);
  CoUninitialize();
  // The exit status carries all 32 bits of the result, negative ones included.
  ExitProcess(static_cast<UINT>(static_cast<std::uint32_t>(status)));
}
