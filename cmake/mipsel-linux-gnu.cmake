# Cross-compiles for Linux on mipsel (32-bit little-endian MIPS) and runs the programs under qemu-mipsel.
#
#   cmake -S . -B build-mipsel-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/mipsel-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CROSS_TRIPLE mipsel-linux-gnu)
set(DICE_DEBIAN_ARCHITECTURE mipsel)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
