#!/usr/bin/env bash
# Assembles the web page into FOLDER (which it empties first) from a WebAssembly build of dice
# (BUILD, configured with cmake/wasm32-wasi.cmake and built): the page's files from web/, the
# build's dice_table.wasm, and the license. FOLDER is then what a static web server serves. With
# ZIP, also packs FOLDER into that .zip, under FOLDER's name, reproducibly: the files in one order,
# with the same modes and the date of the other downloads (see source_date_epoch below).
#
# The service worker's list of the page's files, and the version it keeps them under (a digest of
# their contents), are written into FOLDER/sw.js from the files assembled, so that the list is
# kept in one place and any change to a file makes a new version. With --stamp, only writes them
# again, into a FOLDER whose files were changed after it was assembled.
#
#   scripts/web_page.sh BUILD FOLDER [ZIP]
#   scripts/web_page.sh --stamp FOLDER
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

# The SHA-256 of the files NAMES... in FOLDER: each file's name, its size and its bytes, in turn
# (what sw.js computes again to check what it fetched).
digest() {
  local folder=$1 name
  shift
  for name; do
    printf '%s\n%s\n' "$name" "$(stat -c %s "$folder/$name")"
    cat "$folder/$name"
  done | sha256sum | cut -d' ' -f1
}

# Writes FOLDER's file list and version into FOLDER/sw.js: every file but sw.js and the license,
# in byte order, and the digest of them all, index.html taken without the queries that follow.
# index.html then loads its script and style sheet (and so app.js the service worker) with the
# version as their query: a new index.html never runs with the script or style that the browser
# holds in memory from the one before, and a new version is a new service worker's address, which
# no server answers with "not modified".
stamp() {
  local folder=$1 name names=() list='' version
  while IFS= read -r name; do
    names+=("$name")
  done < <(cd "$folder" && find . -maxdepth 1 -type f ! -name sw.js ! -name LICENSE -printf '%P\n' | LC_ALL=C sort)
  sed -i -E 's/((src|href)="[a-z0-9_-]*\.(js|css))\?v=[0-9a-f]*"/\1"/g' "$folder/index.html"
  version=$(digest "$folder" "${names[@]}")
  sed -i -E 's/((src|href)="[a-z0-9_-]*\.(js|css))"/\1?v='"$version"'"/g' "$folder/index.html"
  for name in "${names[@]}"; do
    list+="${list:+, }'$name'"
  done
  if ! grep -q '^const version = .*;$' "$folder/sw.js" || ! grep -q '^const pageFiles = .*;$' "$folder/sw.js"; then
    echo "$folder/sw.js has no version or file list to write" >&2
    exit 1
  fi
  sed -i -e "s/^const version = .*;\$/const version = '$version';/" \
    -e "s/^const pageFiles = .*;\$/const pageFiles = [$list];/" "$folder/sw.js"
}

if (($# == 2)) && [ "$1" = --stamp ]; then
  stamp "$2"
  exit 0
fi
(($# == 2 || $# == 3)) || { echo "usage: scripts/web_page.sh BUILD FOLDER [ZIP] | --stamp FOLDER" >&2; exit 2; }
build=$(realpath "$1")
folder=$(realpath -m "$2")
cd "$(dirname "$0")/.."
[ -f "$build/dice_table.wasm" ] || { echo "$build holds no dice_table.wasm" >&2; exit 1; }
rm -rf "$folder"
mkdir -p "$folder"
cp web/index.html web/style.css web/*.js "$build/dice_table.wasm" LICENSE "$folder"/
stamp "$folder"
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
