# The common part of the toolchain files for Linux on other processors: Debian's cross compiler
# for CROSS_TRIPLE (package g++-CROSS_TRIPLE), static linking so that the programs need no
# libraries of that processor at run time, and qemu user-mode emulation (package qemu-user) to run
# them, tests included. The including file sets CMAKE_SYSTEM_PROCESSOR, CROSS_TRIPLE and
# CMAKE_CROSSCOMPILING_EMULATOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
