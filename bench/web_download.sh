#!/usr/bin/env bash
# Times the web page's download of a table in headless Chromium against the native program writing
# the same bytes to a file (bench/web_download.mjs; figures in bench/README.md). Builds the native
# program (build-program), the table's module (build-wasi) and the page (build-web), and installs
# Chromium and the pinned puppeteer-core where they are missing. Needs free disk space for three
# copies of the table (the native file, the page's, the download).
#
#   bench/web_download.sh [ROLLS [RUNS]]      (default: 400000000 rolls, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 \
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs chromium
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel >/dev/null
if [ ! -f build-wasi/CMakeCache.txt ]; then
  cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build-wasi --parallel --target dice_table >/dev/null
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
node bench/web_download.mjs build-program/dice build-web "${1:-400000000}" "${2:-5}"
