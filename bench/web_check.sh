#!/usr/bin/env bash
# Times the page's "Check a table" on a table's file in headless Chromium against reading the same
# File through with File.stream() in the page (bench/web_check.mjs; figures in bench/README.md).
# Builds the native program (build-program), the table's module (build-wasi) and the page
# (build-web), installs Chromium and the pinned puppeteer-core where they are missing, makes the
# table of seed 1 and ROLLS rolls into a file in FOLDER (build-bench-check by default; the largest
# table, 2147483647, takes 13.7 GB) and deletes it at the end. Run it under taskset to choose the
# processors.
#
#   bench/web_check.sh ROLLS [RUNS [FOLDER]]      (default: 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${1:-}" ]; then
  echo "usage: bench/web_check.sh ROLLS [RUNS [FOLDER]]" >&2
  exit 2
fi
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs chromium
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel 4 >/dev/null
build_wasi dice_table
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
folder=${3:-build-bench-check}
mkdir -p "$folder"
file="$folder/table-$1.txt"
trap 'rm -f "$file"' EXIT
build-program/dice 1 "$1" >"$file"
node bench/web_check.mjs build-web "$file" "$(($1 / 10 * 10))" "${2:-5}"
