#!/usr/bin/env bash
# Assembles the web page into FOLDER (which it empties first) from a WebAssembly build of dice
# (BUILD, configured with cmake/wasm32-wasi.cmake and built): the page's files from web/, the
# build's dice_table.wasm, and the license. FOLDER is then what a static web server serves. With
# ZIP, also packs FOLDER into that .zip, under FOLDER's name, reproducibly: the files in one order,
# with the same modes and the date of the other downloads (see source_date_epoch below).
#
#   scripts/web_page.sh BUILD FOLDER [ZIP]
set -euo pipefail

# The time of the zip's entries, as the other downloads take theirs (packaging/packaging.cmake):
# SOURCE_DATE_EPOCH where it is set; else the last commit's time where these sources are a git
# checkout of their own (not a folder that happens to lie in another repository); else, as in the
# unpacked source tarball, the release date. Never the time of the build. As root in a clone that
# another user owns, git is told to trust this one folder for the call (it refuses otherwise),
# and not to start a file system monitor that the clone's settings would name.
source_date_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif [ -e .git ] && command -v git >/dev/null; then
    git -c safe.directory="$(pwd -P)" -c core.fsmonitor=false log -1 --format=%ct
  else
    sed -n 's/^set(DICE_RELEASE_EPOCH \([0-9]*\)).*/\1/p' packaging/packaging.cmake
  fi
}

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
  epoch=$(source_date_epoch)
  [[ $epoch =~ ^[0-9]+$ ]] || { echo "no date for the zip's entries: '$epoch'" >&2; exit 1; }
  find "$folder" -exec touch -h -d "@$epoch" {} +
  rm -f "$zip"
  # zip keeps local times: in UTC, every builder's are alike. -X leaves out the owner's ids.
  (cd "$folder/.." && find "$(basename "$folder")" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -D "$zip" -@)
  echo "$zip"
fi
