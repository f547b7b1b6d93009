# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# Cross-compiles for riscv64 Linux with Debian's cross compiler (package
# g++-riscv64-linux-gnu), statically linked, so that qemu-riscv64-static runs the
# programs without the target's shared libraries; ctest runs them through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)

set(VORKA_CROSS_TRIPLE riscv64-linux-gnu)
set(CMAKE_C_COMPILER ${VORKA_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VORKA_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
find_program(VORKA_QEMU_riscv64 qemu-riscv64-static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORKA_QEMU_riscv64})

# Headers and libraries come from the target's tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORKA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
