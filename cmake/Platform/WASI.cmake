# WebAssembly with WASI, for cmake/wasm32-wasi.cmake: programs are .wasm modules.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
