#!/usr/bin/env bash
# Times the Node package's count of a table's rolls in one thread against worker threads
# (bench/node_counts.mjs; figures in bench/README.md). Builds the table's module (build-wasi) and
# the package's folder (build-wasi/node-package). With PROCESSORS, Node runs on that many
# processors alone (the first that this shell may use, by taskset), and counts in that many
# threads; otherwise in as many as the machine has.
#
#   bench/node_counts.sh [RUNS [PROCESSORS]]      (default: 7 runs, every processor)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/wasm_build.sh
source scripts/wasm_build.sh
bash scripts/install_missing.sh g++ cmake "${wasm_packages[@]}" nodejs
build_wasi dice dice_table
bash scripts/node_package.sh build-wasi build-wasi/packed >/dev/null
if [ -n "${2:-}" ]; then
  # The first PROCESSORS of the processors this shell may run on (a list such as 0-3,8,10-11).
  processors=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ for (i = $1; i <= ($2 == "" ? $1 : $2); i++) print i }' | head -n "$2" | paste -sd,)
  taskset -c "$processors" node bench/node_counts.mjs build-wasi/node-package "$2" "${1:-7}"
else
  node bench/node_counts.mjs build-wasi/node-package "$(nproc)" "${1:-7}"
fi
