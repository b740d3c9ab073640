#!/usr/bin/env bash
# Makes the Node package, dice-table-VERSION-node.tgz (the package's name, dice-table, as npm
# knows it), into FOLDER from a WebAssembly build of dice (BUILD, configured with
# cmake/wasm32-wasi.cmake and built): node/ (the command, the library, its declarations and
# package.json), the table's modules that the web page uses too (web/dice-table.js, with
# web/wasi-imports.js, and web/table-parts.js, which cuts a table into parts), copied into lib/
# beside the build's dice_table.wasm, the build's dice.wasm, the license and the package's README.
# The package is reproducible: npm dates every file in it alike, and the modes are set here. Also
# leaves the package's folder, with its tests, as BUILD/node-package, for the tests to run in.
#
#   scripts/node_package.sh BUILD FOLDER
set -euo pipefail
(($# == 2)) || { echo "usage: scripts/node_package.sh BUILD FOLDER" >&2; exit 2; }
build=$(realpath "$1")
folder=$(realpath -m "$2")
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(dice VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
package_version=$(sed -n 's/^  "version": "\(.*\)",$/\1/p' node/package.json)
if [ "$package_version" != "$version" ]; then
  echo "node/package.json has version $package_version, CMakeLists.txt $version" >&2
  exit 1
fi

stage=$build/node-package
rm -rf "$stage"
mkdir -p "$stage" "$folder"
cp -R node/package.json node/README.md node/index.d.ts node/bin node/lib node/test "$stage"/
cp LICENSE "$build/dice.wasm" "$stage"/
cp web/dice-table.js web/table-parts.js web/wasi-imports.js "$build/dice_table.wasm" "$stage/lib"/
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/bin/dice.js" "$stage/bin/dice-check.js"

tarball=$(cd "$stage" && NPM_CONFIG_UPDATE_NOTIFIER=false npm pack --silent --pack-destination "$folder")
mv "$folder/$tarball" "$folder/dice-table-$version-node.tgz"
echo "$folder/dice-table-$version-node.tgz"
