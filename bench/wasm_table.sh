#!/usr/bin/env bash
# Times the table's library module, dice_table.wasm, under Node (bench/wasm_table.mjs): rows far
# into the largest table (the generator's jump ahead), and counting a table's rolls against rolling
# its text. Builds it in Release with WebAssembly's vectors, as the release does
# (build-bench-wasi/); the native figures are dice_benchmark's (BM_JumpAhead, BM_CountRolls,
# BM_PrintRollTable).
#
#   bench/wasm_table.sh [--rolls N] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DDICE_WASM_SIMD=ON --no-warn-unused-cli >/dev/null
cmake --build build-bench-wasi --parallel 2 --target dice_table >/dev/null
node bench/wasm_table.mjs build-bench-wasi/dice_table.wasm "$@"
