# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The standalone program for x86-64 Linux: static on musl (packages musl-tools,
# musl-dev), built by Debian's g++; see linux-musl.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORKA_MUSL_TRIPLE x86_64-linux-musl)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
