#!/usr/bin/env bash
# Times the Node package's checkTable on a table's file against reading the file through with
# fs.createReadStream (bench/node_check.mjs; figures in bench/README.md). Builds the native program
# (build-program), the table's module (build-wasi) and the package's folder
# (build-wasi/node-package), makes the table of seed 1 and ROLLS rolls into a file in FOLDER
# (build-bench-check by default; the largest table, 2147483647, takes 13.7 GB) and deletes it at the
# end. Run it under taskset to choose the processors.
#
#   bench/node_check.sh ROLLS [RUNS [FOLDER]]      (default: 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${1:-}" ]; then
  echo "usage: bench/node_check.sh ROLLS [RUNS [FOLDER]]" >&2
  exit 2
fi
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel 4 >/dev/null
build_wasi dice dice_table
bash scripts/node_package.sh build-wasi build-wasi/packed >/dev/null
folder=${3:-build-bench-check}
mkdir -p "$folder"
file="$folder/table-$1.txt"
trap 'rm -f "$file"' EXIT
build-program/dice 1 "$1" >"$file"
node bench/node_check.mjs build-wasi/node-package "$file" "$(($1 / 10 * 10))" "${2:-5}"
