#!/usr/bin/env bash
# Assembles the web page into FOLDER (which it empties first) from a WebAssembly build of dice
# (BUILD, configured with cmake/wasm32-wasi.cmake and built): the page's files from web/, the
# build's dice_table.wasm, and the license. FOLDER is then what a static web server serves. With
# ZIP, also packs FOLDER into that .zip, under FOLDER's name, reproducibly: the files in one order,
# with the same modes and the time of the last commit (or SOURCE_DATE_EPOCH, where it is set).
#
#   scripts/web_page.sh BUILD FOLDER [ZIP]
set -euo pipefail
(($# == 2 || $# == 3)) || { echo "usage: scripts/web_page.sh BUILD FOLDER [ZIP]" >&2; exit 2; }
build=$(realpath "$1")
folder=$(realpath -m "$2")
cd "$(dirname "$0")/.."
[ -f "$build/dice_table.wasm" ] || { echo "$build holds no dice_table.wasm" >&2; exit 1; }
rm -rf "$folder"
mkdir -p "$folder"
cp web/index.html web/style.css web/*.js "$build/dice_table.wasm" LICENSE "$folder"/
chmod 755 "$folder"
find "$folder" -type f -exec chmod 644 {} +
echo "$folder"
if (($# == 3)); then
  zip=$(realpath -m "$3")
  epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
  find "$folder" -exec touch -h -d "@$epoch" {} +
  rm -f "$zip"
  # zip keeps local times: in UTC, every builder's are alike. -X leaves out the owner's ids.
  (cd "$folder/.." && find "$(basename "$folder")" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D "$zip" -@)
  echo "$zip"
fi
