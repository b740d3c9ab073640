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
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs chromium
cmake -S . -B build-program -DBUILD_TESTING=OFF >/dev/null
cmake --build build-program --parallel >/dev/null
build_wasi dice_table
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
node bench/web_download.mjs build-program/dice build-web "${1:-400000000}" "${2:-5}"
