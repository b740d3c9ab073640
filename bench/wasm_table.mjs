// Times the table's functions in dice_table.wasm (dice/table_export.h) under Node, as the page's
// worker and the Node package call them: opening rows far into the largest table (the generator's
// jump ahead), and counting a table's rolls against rolling its text into the buffer (what a table
// to /dev/null costs, without the writes).
//
//   node bench/wasm_table.mjs DICE_TABLE_WASM [--rolls N] [--runs N]
//
// Prints the median of the runs (11) for each; the first opening of rows in a fresh instance, which
// also finds the generator's polynomial, is timed apart.

import { readFile } from 'node:fs/promises';
import { performance } from 'node:perf_hooks';
import { makeWasi } from '../node/lib/wasi.js';

const args = process.argv.slice(2);
const file = args.shift();
let rolls = 100000000;
let runs = 11;
while (args.length > 0) {
  const option = args.shift();
  if (option === '--rolls') {
    rolls = Number(args.shift());
  } else if (option === '--runs') {
    runs = Number(args.shift());
  } else {
    throw new Error(`usage: node bench/wasm_table.mjs DICE_TABLE_WASM [--rolls N] [--runs N]`);
  }
}
const module = await WebAssembly.compile(await readFile(file));

// A new instance of the module, with the seed's and the count's texts written into its buffer.
async function instance() {
  const wasi = await makeWasi({ args: [], env: {}, returnOnExit: true });
  const made = await WebAssembly.instantiate(module, wasi.getImportObject());
  wasi.initialize(made);
  return made.exports;
}
function writeTexts(table, seed, count) {
  const bytes = new TextEncoder().encode(seed + count);
  new Uint8Array(table.memory.buffer, table.dice_table_buffer(), bytes.length).set(bytes);
  return [seed.length, count.length];
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const milliseconds = (value) => `${value.toFixed(1)} ms`;

// Far rows: the first opening in an instance, then openings at rolls across the largest table.
{
  const first = [];
  const later = [];
  for (let run = 0; run < runs; run++) {
    const table = await instance();
    const [seedLength, countLength] = writeTexts(table, `${run + 1}`, '2147483647');
    let start = performance.now();
    table.dice_table_open_rows(seedLength, countLength, 1000000000, 1000000010);
    first.push(performance.now() - start);
    for (const roll of [12345, 100000001, 2000000000, 2147483630]) {
      writeTexts(table, `${run + 1}`, '2147483647');
      start = performance.now();
      table.dice_table_open_rows(seedLength, countLength, roll, roll + 10);
      table.dice_table_pull();
      later.push(performance.now() - start);
    }
  }
  console.log(`rows far into the largest table: first in an instance ${milliseconds(median(first))}, ` +
    `then ${milliseconds(median(later))} (the slowest of ${later.length}: ${milliseconds(Math.max(...later))})`);
}

// Counting against rolling the text, `rolls` rolls each, in turn.
{
  const count = [];
  const roll = [];
  const table = await instance();
  for (let run = 0; run < runs; run++) {
    let [seedLength, countLength] = writeTexts(table, `${run + 1}`, `${rolls}`);
    let start = performance.now();
    table.dice_counts_open(seedLength, countLength);
    while (table.dice_counts_step(10000000) < rolls);
    count.push(performance.now() - start);
    [seedLength, countLength] = writeTexts(table, `${run + 1}`, `${rolls}`);
    start = performance.now();
    table.dice_table_open(seedLength, countLength);
    while (table.dice_table_pull() > 0);
    roll.push(performance.now() - start);
  }
  const rate = (ms) => `${(rolls / ms / 1e6).toFixed(2)} G rolls/s`;
  console.log(`${rolls} rolls: counted in ${milliseconds(median(count))} (${rate(median(count))}), ` +
    `rolled to text in ${milliseconds(median(roll))} (${rate(median(roll))})`);
}
