#!/usr/bin/env bash
# Times the count of the largest table split among 1 to 64 of the page's workers, in headless
# Chromium and Firefox (bench/web_counts.mjs; figures in bench/README.md). Builds the table's
# module (build-wasi) and the page (build-web), and installs the browsers and the pinned
# puppeteer-core where they are missing.
#
#   bench/web_counts.sh [RUNS [WORKERS]]      (default: 3 runs; WORKERS such as 1,2,4,8,16)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs chromium firefox-esr
build_wasi dice_table
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
node bench/web_counts.mjs build-web "${1:-3}" ${2:+"$2"}
