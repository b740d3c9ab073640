#!/usr/bin/env bash
# The slow test of the Node package's check on the largest table (ctest's label "slow", in a
# WebAssembly build: NodePackage.ChecksTheLargestTableWhole): makes the largest table's text, seed
# 1 and 2147483647 rolls (13.6 GB), with the build's dice.wasm into a file in BUILD (or in FOLDER),
# and checks it with the package's checkTable (in parts, on worker threads, for a file of that
# size), which must say that every roll matches; then, with the last row's last die changed in
# place, that exactly that roll differs. Deletes the file at the end. Needs Node 20 or later.
#
#   scripts/node_largest_check.sh BUILD [FOLDER]
set -euo pipefail
(($# >= 1)) || { echo "usage: scripts/node_largest_check.sh BUILD [FOLDER]" >&2; exit 2; }
build=$(realpath "$1")
cd "$(dirname "$0")/.."
work=$(mktemp -d "$(realpath "${2:-$build}")/largest-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash scripts/node_package.sh "$build" "$work/packed" >/dev/null
node cmake/wasi_run.mjs "$build/dice.wasm" 1 2147483647 >"$work/table.txt"
# shellcheck disable=SC2016 # JavaScript, with its own template strings
node --input-type=module -e '
  import assert from "node:assert/strict";
  import { openSync, readSync, statSync, writeSync, closeSync } from "node:fs";
  import { pathToFileURL } from "node:url";
  const [folder, file] = process.argv.slice(1);
  const { checkTable } = await import(pathToFileURL(`${folder}/lib/index.js`).href);
  const { partsFrom } = await import(pathToFileURL(`${folder}/lib/check.js`).href);
  const size = statSync(file).size;
  assert.ok(size >= partsFrom, `the file, of ${size} bytes, is checked in parts`);
  const whole = await checkTable(file);
  assert.equal(whole.verdict, "This is the table of seed 1 and 2,147,483,640 rolls: every roll matches.");
  assert.deepEqual([whole.status, whole.matches, whole.kind, whole.rolls, whole.rollsChecked, whole.lastRoll],
    [0, true, "text", 2147483640, 2147483640, 2147483639]);
  console.log(`ok   ${whole.verdict}`);
  // The last die of the last row, "d-d  \n" at its end, changed to another face.
  const at = size - 4;
  const fd = openSync(file, "r+");
  const die = Buffer.alloc(1);
  readSync(fd, die, 0, 1, at);
  const face = die[0] - 48;
  writeSync(fd, Buffer.from(String((face % 6) + 1)), 0, 1, at);
  closeSync(fd);
  const changed = await checkTable(file);
  assert.deepEqual([changed.status, changed.rollsDiffering, changed.rollsMatchingBefore, changed.difference?.roll,
    changed.difference?.table.second, changed.difference?.file.second],
    [1, 1, 2147483639, 2147483639, face, (face % 6) + 1], changed.verdict);
  console.log(`ok   ${changed.verdict}`);
' "$build/node-package" "$work/table.txt"
