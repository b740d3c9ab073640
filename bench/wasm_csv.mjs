// Times the CSV of a table (dice_csv_open and dice_csv_pull, exports/table_export.h) against the
// text of the same table (dice_table_open and dice_table_pull) in dice_table.wasm under Node, as
// the page's worker calls them: each pulled a part at a time into the module's buffer until its
// end, nothing written anywhere. In turn, a new seed each run, the text first in odd runs and the
// CSV first in even ones.
//
//   node bench/wasm_csv.mjs DICE_TABLE_WASM [--rolls N] [--runs N]
//
// Prints the medians of the runs (5) of the wall and processor times, the bytes of each, and the
// CSV's time against the text's.

import { readFile } from 'node:fs/promises';
import { performance } from 'node:perf_hooks';
import { makeWasi } from '../node/lib/wasi.js';

const args = process.argv.slice(2);
const file = args.shift();
let rolls = 200000000;
let runs = 5;
while (args.length > 0) {
  const option = args.shift();
  if (option === '--rolls') {
    rolls = Number(args.shift());
  } else if (option === '--runs') {
    runs = Number(args.shift());
  } else {
    throw new Error('usage: node bench/wasm_csv.mjs DICE_TABLE_WASM [--rolls N] [--runs N]');
  }
}
const module = await WebAssembly.compile(await readFile(file));
const wasi = await makeWasi({ args: [], env: {}, returnOnExit: true });
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
wasi.initialize(instance);
const table = instance.exports;

// Writes the seed's and the count's texts into the buffer; returns their lengths.
function writeTexts(seed, count) {
  const bytes = new TextEncoder().encode(seed + count);
  new Uint8Array(table.memory.buffer, table.dice_table_buffer(), bytes.length).set(bytes);
  return [seed.length, count.length];
}

// Runs `work`, which returns the bytes it made; returns those, its wall time and this process's
// processor time (user and system), in milliseconds.
function timed(work) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  const bytes = work();
  const wall = performance.now() - start;
  const used = process.cpuUsage(cpu);
  return { bytes, wall, cpu: (used.user + used.system) / 1000 };
}

function text(seed) {
  table.dice_table_open(...writeTexts(seed, `${rolls}`));
  let bytes = 0;
  for (let length = table.dice_table_pull(); length > 0; length = table.dice_table_pull()) {
    bytes += length;
  }
  return bytes;
}

function csv(seed) {
  const rounded = table.dice_csv_open(...writeTexts(seed, `${rolls}`));
  let bytes = 0;
  for (let length = table.dice_csv_pull(); length > 0; length = table.dice_csv_pull()) {
    bytes += length;
  }
  if (table.dice_csv_rolls_written() !== rounded) {
    throw new Error(`the CSV of seed ${seed} ended at ${table.dice_csv_rolls_written()} of ${rounded} rolls`);
  }
  return bytes;
}

const texts = [];
const csvs = [];
for (let run = 0; run < runs; run++) {
  const seed = `${run + 1}`;
  if (run % 2 === 0) {
    texts.push(timed(() => text(seed)));
    csvs.push(timed(() => csv(seed)));
  } else {
    csvs.push(timed(() => csv(seed)));
    texts.push(timed(() => text(seed)));
  }
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (value) => `${(value / 1000).toFixed(2)} s`;
for (const [name, timings] of [
  ['text', texts],
  ['CSV', csvs],
]) {
  const wall = median(timings.map((t) => t.wall));
  const cpu = median(timings.map((t) => t.cpu));
  const bytes = median(timings.map((t) => t.bytes));
  console.log(
    `${name}: ${seconds(wall)} wall, ${seconds(cpu)} processor (medians of ${runs}), ` +
      `${(bytes / 1e9).toFixed(2)} GB, ${((bytes / cpu) * 1e-6).toFixed(2)} GB/s of processor time`,
  );
}
console.log(
  `${rolls} rolls, the CSV against the text: ` +
    `${(median(csvs.map((t) => t.wall)) / median(texts.map((t) => t.wall))).toFixed(2)}x wall, ` +
    `${(median(csvs.map((t) => t.cpu)) / median(texts.map((t) => t.cpu))).toFixed(2)}x processor`,
);
