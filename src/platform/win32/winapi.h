// SPDX-FileCopyrightText: 2026 The Vorka developers
// SPDX-License-Identifier: MIT
// On Windows the program calls the real API; see ../standin/winapi.h for the
// stand-in that other systems build against.
#ifndef VORKA_PLATFORM_WINAPI_H_
#define VORKA_PLATFORM_WINAPI_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>

#endif  // VORKA_PLATFORM_WINAPI_H_
