# Builds dice for WebAssembly with WASI (wasm32-wasi): one program, dice.wasm, that any WASI runtime
# runs (Node, wasmtime, wasmer), on any system, and the table for programs that load it,
# dice_table.wasm (exports/table_export.h). Debian's packages: clang-14, lld-14, wasi-libc,
# libc++-14-dev-wasm32, libc++abi-14-dev-wasm32 and libclang-rt-14-dev-wasm32
# (scripts/install_missing.sh installs them).
#
#   cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF
#
# The sysroot is a folder of two links, to the C library's and C++ library's headers and to their
# libraries: clang looks for headers in SYSROOT/include too, so /usr as the sysroot would let the
# host's own headers in.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Platform/WASI.cmake, beside this file: the suffix .wasm.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

find_program(DICE_WASI_CLANG NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${DICE_WASI_CLANG})
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

set(dice_wasi_sysroot ${CMAKE_BINARY_DIR}/wasi-sysroot)
foreach(part include lib)
  file(MAKE_DIRECTORY ${dice_wasi_sysroot}/${part})
  if(NOT EXISTS ${dice_wasi_sysroot}/${part}/wasm32-wasi)
    file(CREATE_LINK /usr/${part}/wasm32-wasi ${dice_wasi_sysroot}/${part}/wasm32-wasi SYMBOLIC)
  endif()
endforeach()
set(CMAKE_SYSROOT ${dice_wasi_sysroot})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests run under Node (20 or later), where it is installed.
find_program(DICE_WASI_NODE node)
if(DICE_WASI_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DICE_WASI_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasi_run.mjs)
endif()
