#!/usr/bin/env bash
# Times the Node package's rolls as numbers against its counts of the same table
# (bench/wasm_rolls.mjs), and measures the peak memory of a process that takes the rolls of small
# and of the largest tables. Builds the WebAssembly modules in the default build (Release, with
# WebAssembly's vectors, as the release does; build-bench-wasi/) and the package from them
# (scripts/node_package.sh), whose folder the benchmark imports.
#
#   bench/wasm_rolls.sh [--rolls N] [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release -DDICE_WASM_SIMD=ON --no-warn-unused-cli >/dev/null
cmake --build build-bench-wasi --parallel 2 --target dice dice_table >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash scripts/node_package.sh build-bench-wasi "$work" >/dev/null
package=build-bench-wasi/node-package
node bench/wasm_rolls.mjs "$package" "$@"
echo "peak resident memory of the whole Node process, taking the rolls (each chunk dropped):"
for rolls in 1000 200000000 2147483647; do
  /usr/bin/time -f "  $rolls rolls: %M KiB, %e s" node bench/wasm_rolls.mjs "$package" --consume "$rolls" >/dev/null
done
