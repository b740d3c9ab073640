#!/usr/bin/env bash
# Times the count of the largest table split among 1 to 64 of the page's workers, in headless
# Chromium and Firefox (bench/web_counts.mjs; figures in bench/README.md). Builds the table's
# module (build-wasi) and the page (build-web), and installs the browsers and the pinned
# puppeteer-core where they are missing.
#
#   bench/web_counts.sh [RUNS [WORKERS]]      (default: 3 runs; WORKERS such as 1,2,4,8,16)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 \
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs chromium firefox-esr
if [ ! -f build-wasi/CMakeCache.txt ]; then
  cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build-wasi --parallel --target dice_table >/dev/null
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
node bench/web_counts.mjs build-web "${1:-3}" ${2:+"$2"}
