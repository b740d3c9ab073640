// Times the table's functions in dice_table.wasm (exports/table_export.h) under Node, as the page's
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

// Runs `work` and returns its wall time and this process's processor time (user and system), in
// milliseconds: on a busy machine the second is the one to go by.
function timed(work) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  work();
  const wall = performance.now() - start;
  const used = process.cpuUsage(cpu);
  return { wall, cpu: (used.user + used.system) / 1000 };
}
// The medians of a list of timings, as text.
function medians(timings) {
  return `${milliseconds(median(timings.map((t) => t.wall)))} wall, ` +
    `${milliseconds(median(timings.map((t) => t.cpu)))} processor`;
}

// Far rows: the first opening in an instance, then openings at rolls across the largest table.
{
  const first = [];
  const later = [];
  for (let run = 0; run < runs; run++) {
    const table = await instance();
    const [seedLength, countLength] = writeTexts(table, `${run + 1}`, '2147483647');
    first.push(timed(() => table.dice_table_open_rows(seedLength, countLength, 1000000000, 1000000010)));
    for (const roll of [100000001, 1000000000, 2000000000, 2147483630]) {
      writeTexts(table, `${run + 1}`, '2147483647');
      later.push(timed(() => {
        table.dice_table_open_rows(seedLength, countLength, roll, roll + 10);
        table.dice_table_pull();
      }));
    }
  }
  console.log(`rows far into the largest table (medians): the first in an instance ${medians(first)}; ` +
    `later ones ${medians(later)}; the slowest of ${later.length}: ` +
    `${milliseconds(Math.max(...later.map((t) => t.cpu)))} processor`);
}

// Counting against rolling the text, `rolls` rolls each, in turn.
{
  const count = [];
  const roll = [];
  const table = await instance();
  for (let run = 0; run < runs; run++) {
    count.push(timed(() => {
      const [seedLength, countLength] = writeTexts(table, `${run + 1}`, `${rolls}`);
      table.dice_counts_open(seedLength, countLength);
      while (table.dice_counts_step(10000000) < rolls);
    }));
    roll.push(timed(() => {
      const [seedLength, countLength] = writeTexts(table, `${run + 1}`, `${rolls}`);
      table.dice_table_open(seedLength, countLength);
      while (table.dice_table_pull() > 0);
    }));
  }
  console.log(`${rolls} rolls (medians): counted in ${medians(count)}; ` +
    `rolled to text in ${medians(roll)}`);
}
