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
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs chromium firefox-esr util-linux
build_wasi dice_table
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
