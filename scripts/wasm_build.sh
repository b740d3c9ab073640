# shellcheck shell=bash
# What the scripts that build dice for WebAssembly share. Sourced by scripts/wasm_check.sh,
# scripts/web_check.sh and the benchmarks of the WebAssembly build, from the sources' folder.
#
#   wasm_packages      the packages the WebAssembly build takes beside g++ and cmake (Debian's),
#                      for scripts/install_missing.sh
#   build_wasi TARGET...
#                      builds the TARGETs in build-wasi, configured first (with the WASI toolchain,
#                      without tests) where it is not yet: a folder that scripts/wasm_check.sh left
#                      keeps its settings
# shellcheck disable=SC2034 # for the scripts that source this
wasm_packages=(clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
  libclang-rt-14-dev-wasm32)

build_wasi() {
  if [ ! -f build-wasi/CMakeCache.txt ]; then
    cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF >/dev/null
  fi
  cmake --build build-wasi --parallel 4 --target "$@" >/dev/null
}
