#!/usr/bin/env bash
# Times the page's view of a far row and its count of the largest table in headless Chromium and
# Firefox (bench/web_view.mjs; figures in bench/README.md). Builds the table's module (build-wasi)
# and the page (build-web), and installs the browsers and the pinned puppeteer-core where they are
# missing. With PROCESSORS, the browsers run on that many processors alone (the first that this
# shell may use, by taskset), as on a machine of that many.
#
#   bench/web_view.sh [RUNS [PROCESSORS]]      (default: 5 runs, every processor)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_missing.sh g++ cmake clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 \
  libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 nodejs chromium firefox-esr util-linux
if [ ! -f build-wasi/CMakeCache.txt ]; then
  cmake -S . -B build-wasi -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-wasi.cmake -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build-wasi --parallel --target dice_table >/dev/null
bash scripts/web_page.sh build-wasi build-web >/dev/null
(cd web/test && NPM_CONFIG_UPDATE_NOTIFIER=false npm ci --no-audit --no-fund --silent)
if [ -n "${2:-}" ]; then
  # The first PROCESSORS of the processors this shell may run on (a list such as 0-3,8,10-11).
  processors=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ for (i = $1; i <= ($2 == "" ? $1 : $2); i++) print i }' | head -n "$2" | paste -sd,)
  taskset -c "$processors" node bench/web_view.mjs build-web "${1:-5}" "$2"
else
  node bench/web_view.mjs build-web "${1:-5}"
fi
