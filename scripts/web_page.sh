#!/usr/bin/env bash
# Assembles the web page into FOLDER (which it empties first) from a WebAssembly build of dice
# (BUILD, configured with cmake/wasm32-wasi.cmake and built): the page's files from web/, the
# build's dice_table.wasm, and the license. FOLDER is then what a static web server serves.
#
#   scripts/web_page.sh BUILD FOLDER
set -euo pipefail
(($# == 2)) || { echo "usage: scripts/web_page.sh BUILD FOLDER" >&2; exit 2; }
build=$(realpath "$1")
folder=$(realpath -m "$2")
cd "$(dirname "$0")/.."
[ -f "$build/dice_table.wasm" ] || { echo "$build holds no dice_table.wasm" >&2; exit 1; }
rm -rf "$folder"
mkdir -p "$folder"
cp web/index.html web/style.css web/*.js "$build/dice_table.wasm" LICENSE "$folder"/
find "$folder" -type f -exec chmod 644 {} +
echo "$folder"
