# Cross-compiles for Linux on powerpc (32-bit big-endian POWER) and runs the programs under qemu-ppc.
#
#   cmake -S . -B build-powerpc-linux-gnu -DCMAKE_TOOLCHAIN_FILE=cmake/powerpc-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc)
set(CROSS_TRIPLE powerpc-linux-gnu)
set(DICE_DEBIAN_ARCHITECTURE powerpc)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
