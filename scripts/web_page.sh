#!/usr/bin/env bash
# Assembles the web page into FOLDER (which it empties first) from a WebAssembly build of dice
# (BUILD, configured with cmake/wasm32-wasi.cmake and built): the page's files from web/, the
# build's dice_table.wasm, and the license. FOLDER is then what a static web server serves. With
# ZIP, also packs FOLDER into that .zip, under FOLDER's name, reproducibly: the files in one order,
# with the same modes and the date of the other downloads (see source_date_epoch below).
#
# FOLDER holds index.html, the service worker sw.js and the license; every other file of the page
# is in a folder named for its version (FOLDER/VERSION/), the first 16 hex digits of a digest of
# all the page's files, and index.html loads VERSION/style.css and VERSION/app.js. Every address
# that the page loads after its HTML (the modules that app.js imports, the workers, their modules,
# the .wasm) is relative to those, so it carries the version by itself: no cache of the browser's
# or the server's can give a file of one version to another, and a new version never overwrites
# the files of the one before. The service worker's list of the page's files and the digest are
# written into FOLDER/sw.js from the files assembled, so that the list is kept in one place and
# any change to a file makes a new version; with each file, the hash of its bytes as served, which
# the service worker gives the browser to check as it fetches the file (the digest is computed here
# only). With --stamp, only does that again, in a FOLDER whose files were changed after it was
# assembled (its version folder is renamed for the new digest).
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

# The SHA-256 of the page in FOLDER, its files but index.html in FOLDER/VERSION: for each of the
# files NAMES... in turn, its name, its size and its bytes. The names are index.html, taken without
# the version that its addresses carry, and those of the files in the version folder, without the
# folder.
digest() {
  local folder=$1 version=$2 name
  shift 2
  for name; do
    if [ "$name" = index.html ]; then
      printf '%s\n%s\n' "$name" "$(unversioned "$folder/index.html" | wc -c)"
      unversioned "$folder/index.html"
    else
      printf '%s\n%s\n' "$name" "$(stat -c %s "$folder/$version/$name")"
      cat "$folder/$version/$name"
    fi
  done | sha256sum | cut -d' ' -f1
}

# index.html (the file FILE) as web/ holds it: its script's and style sheet's addresses without the
# version folder that stamp() puts before them.
unversioned() {
  sed -E 's/((src|href)=")[0-9a-f]{16}\/([a-z0-9_-]*\.(js|css|svg|png|webmanifest)")/\1\3/g' "$1"
}

# The SHA-256 of the standard input in base64, as a content policy and a fetch's integrity name a
# hash (after `sha256-`).
base64_sha256() {
  local hex bytes='' i
  hex=$(sha256sum | cut -d' ' -f1)
  for ((i = 0; i < ${#hex}; i += 2)); do
    bytes+="\\x${hex:i:2}"
  done
  printf '%b' "$bytes" | base64
}

# The inline script of index.html (the text between `<script>` and `</script>`, each alone on its
# line) must be the one that the page's content policy allows by its hash.
check_inline_script() {
  local file=$1 code hash
  code=$(sed -n '/^<script>$/,/^<\/script>$/{/^<\/\?script>$/d;p}' "$file")
  hash=$(printf '\n%s\n' "$code" | base64_sha256)
  if ! grep -qF "'sha256-$hash'" "$file"; then
    echo "$file: its content policy does not allow its inline script, whose hash is 'sha256-$hash'" >&2
    exit 1
  fi
}

# Writes FOLDER's version: moves every file but index.html, sw.js and the license into the folder
# named for it (or renames the version folder it has), points index.html's script and style sheet
# at that folder, and writes into FOLDER/sw.js the version and the page's files (index.html and the
# files of the version folder, in byte order), each with the integrity hash of its bytes.
stamp() {
  local folder=$1 name names=() list='' digest version old='' found
  found=$(cd "$folder" && find . -mindepth 1 -maxdepth 1 -type d -printf '%P\n')
  if [ -n "$found" ]; then
    if ! [[ $found =~ ^[0-9a-f]{16}$ ]]; then
      echo "$folder holds other folders than its one version folder: $(tr '\n' ' ' <<<"$found")" >&2
      exit 1
    fi
    old=$found
  fi
  if [ ! -f "$folder/index.html" ] || [ ! -f "$folder/sw.js" ]; then
    echo "$folder holds no index.html and sw.js" >&2
    exit 1
  fi
  if [ -z "$old" ]; then
    # A page just copied: everything but index.html, sw.js and the license goes into the folder.
    old=0000000000000000
    mkdir "$folder/$old"
    find "$folder" -mindepth 1 -maxdepth 1 -type f ! -name index.html ! -name sw.js ! -name LICENSE \
      -exec mv -t "$folder/$old" {} +
  fi
  check_inline_script "$folder/index.html"
  while IFS= read -r name; do
    names+=("$name")
  done < <({
    echo index.html
    cd "$folder/$old" && find . -type f -printf '%P\n'
  } | LC_ALL=C sort)
  digest=$(digest "$folder" "$old" "${names[@]}")
  version=${digest:0:16}
  [ "$old" = "$version" ] || mv "$folder/$old" "$folder/$version"
  unversioned "$folder/index.html" |
    sed -E 's/((src|href)=")([a-z0-9_-]*\.(js|css|svg|png|webmanifest)")/\1'"$version"'\/\3/g' >"$folder/index.html.new"
  mv "$folder/index.html.new" "$folder/index.html"
  for name in "${names[@]}"; do
    [ "$name" = index.html ] || name=$version/$name
    list+="${list:+, }['$name', 'sha256-$(base64_sha256 <"$folder/$name")']"
  done
  if ! grep -q '^const version = .*;$' "$folder/sw.js" || ! grep -q '^const pageFiles = .*;$' "$folder/sw.js"; then
    echo "$folder/sw.js has no version or file list to write" >&2
    exit 1
  fi
  sed -i -e "s/^const version = .*;\$/const version = '$version';/" \
    -e "s|^const pageFiles = .*;\$|const pageFiles = [$list];|" "$folder/sw.js"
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
cp web/index.html web/style.css web/*.js web/manifest.webmanifest web/*.svg web/*.png "$build/dice_table.wasm" LICENSE \
  "$folder"/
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
