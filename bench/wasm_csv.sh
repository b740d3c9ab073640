#!/usr/bin/env bash
# Times the table's CSV against its text in dice_table.wasm under Node (bench/wasm_csv.mjs): both
# pulled a part at a time into the module's buffer, as the page's worker pulls them, without the
# writes. Builds the module in Release with WebAssembly's vectors, as the release does
# (build-bench-wasi/, which bench/wasm_table.sh shares).
#
#   bench/wasm_csv.sh [--rolls N] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DDICE_WASM_SIMD=ON --no-warn-unused-cli >/dev/null
cmake --build build-bench-wasi --parallel 2 --target dice_table >/dev/null
node bench/wasm_csv.mjs build-bench-wasi/dice_table.wasm "$@"
