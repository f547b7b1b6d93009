// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// The slice of the Windows API that Vorka calls, for systems without it,
// and for the unit tests, which put an in-memory console of their own
// behind it on every system, Windows too.
//
// The program calls these functions under their Windows names; on Windows the
// build puts <windows.h> behind this header instead (see ../win32/winapi.h).
// The types have the Windows layouts and the constants the Windows values, so
// the program's sources are the same on every platform.
#ifndef VORKA_PLATFORM_WINAPI_H_
#define VORKA_PLATFORM_WINAPI_H_

#include <cstddef>
#include <cstdint>

#define WINAPI

using BOOL = int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using CHAR = char;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using HANDLE = void*;
using HGLOBAL = void*;
using HRESULT = std::int32_t;
using UINT = unsigned int;
using SIZE_T = std::size_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

struct COORD {
  SHORT X;
  SHORT Y;
};

struct SMALL_RECT {
  SHORT Left;
  SHORT Top;
  SHORT Right;
  SHORT Bottom;
};

struct CHAR_INFO {
  union {
    WCHAR UnicodeChar;
    CHAR AsciiChar;
  } Char;
  WORD Attributes;
};

struct CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  WORD wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
};

using PHANDLER_ROUTINE = BOOL (*)(DWORD control_type);

inline constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
// The Windows value, (HANDLE)-1, and a macro as there: a global that starts
// with it is then set when the program is loaded, with no code at start-up.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(~std::uintptr_t{0}))

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD OPEN_EXISTING = 3;

inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

inline constexpr DWORD CTRL_C_EVENT = 0;
inline constexpr DWORD CTRL_BREAK_EVENT = 1;
inline constexpr DWORD CTRL_CLOSE_EVENT = 2;

inline constexpr DWORD ENABLE_PROCESSED_OUTPUT = 0x0001;
inline constexpr DWORD ENABLE_WRAP_AT_EOL_OUTPUT = 0x0002;

// COM
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// Process, memory and thread-local storage
LPSTR GetCommandLineA();
DWORD TlsAlloc();
BOOL TlsSetValue(DWORD index, LPVOID value);
BOOL TlsFree(DWORD index);
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL memory);
BOOL CloseHandle(HANDLE handle);
[[noreturn]] void ExitProcess(UINT exit_code);

// Console
HANDLE GetStdHandle(DWORD which);
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share_mode, void* security,
                   DWORD creation, DWORD flags, HANDLE template_file);
BOOL GetConsoleMode(HANDLE console, DWORD* mode);
BOOL SetConsoleMode(HANDLE console, DWORD mode);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
BOOL GetConsoleScreenBufferInfo(HANDLE console, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL WriteConsoleOutputA(HANDLE console, const CHAR_INFO* buffer, COORD buffer_size,
                         COORD buffer_origin, SMALL_RECT* write_region);
BOOL ScrollConsoleScreenBufferA(HANDLE console, const SMALL_RECT* scroll_rectangle,
                                const SMALL_RECT* clip_rectangle, COORD destination_origin,
                                const CHAR_INFO* fill);
BOOL SetConsoleCursorPosition(HANDLE console, COORD position);

#endif  // VORKA_PLATFORM_WINAPI_H_
