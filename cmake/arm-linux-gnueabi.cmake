# Cross-compiles for Linux on armel (32-bit ARM, soft float) and runs the programs under qemu-arm.
#
#   cmake -S . -B build-arm-linux-gnueabi -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(CROSS_TRIPLE arm-linux-gnueabi)
set(DICE_DEBIAN_ARCHITECTURE armel)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
