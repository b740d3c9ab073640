# The common part of the toolchain files for Linux on other processors: Debian's cross compiler
# for CROSS_TRIPLE (package g++-CROSS_TRIPLE), and qemu user-mode emulation (package qemu-user) to
# run the programs, tests included. The including file sets CMAKE_SYSTEM_PROCESSOR, CROSS_TRIPLE,
# DICE_DEBIAN_ARCHITECTURE (the processor's name in Debian) and CMAKE_CROSSCOMPILING_EMULATOR.
#
# The programs are linked statically, so that they run under qemu without the processor's
# libraries; -DDICE_CROSS_STATIC=OFF links them as usual, for a Debian package (with the
# processor's libraries installed through Debian's multiarch, to run them and to work out what
# the package needs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(DICE_CROSS_STATIC ON CACHE BOOL "Link the programs statically, to run them under qemu alone")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DICE_CROSS_STATIC)
if(DICE_CROSS_STATIC)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
