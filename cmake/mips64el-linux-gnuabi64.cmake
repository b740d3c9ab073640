# Cross-compiles for Linux on mips64el (64-bit little-endian MIPS) and runs the programs under qemu-mips64el.
#
#   cmake -S . -B build-mips64el-linux-gnuabi64 -DCMAKE_TOOLCHAIN_FILE=cmake/mips64el-linux-gnuabi64.cmake
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(CROSS_TRIPLE mips64el-linux-gnuabi64)
set(DICE_DEBIAN_ARCHITECTURE mips64el)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
