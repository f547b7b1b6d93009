# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# The standalone program for arm64 Linux: static on musl (package
# musl-dev:arm64, installed beside the machine's own through dpkg's
# multiarch), built by Debian's cross compiler (g++-aarch64-linux-gnu); see
# linux-musl.cmake. ctest runs programs through qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VORKA_MUSL_TRIPLE aarch64-linux-musl)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
find_program(VORKA_QEMU_aarch64 qemu-aarch64-static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORKA_QEMU_aarch64})
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
