# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Cross-compiles for i686 Windows with MinGW-w64 (Debian: g++-mingw-w64-i686-posix,
# binutils-mingw-w64-i686). The posix-thread compilers, because the C++ thread
# support of the tests' GoogleTest needs them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VORKA_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VORKA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORKA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORKA_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORKA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
