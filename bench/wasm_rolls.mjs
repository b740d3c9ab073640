// Times the Node package's rolls as numbers (`rolls`: the table's rolls as bytes, chunk by chunk,
// each chunk taken and dropped) against its counts of the same table (`rollCounts`), in turn, each
// run with a new seed, through the package's own interface: the package's folder is given, as
// scripts/node_package.sh leaves it.
//
//   node bench/wasm_rolls.mjs PACKAGE_FOLDER [--rolls N] [--runs N]
//   node bench/wasm_rolls.mjs PACKAGE_FOLDER --consume N    # only takes N rolls' chunks, once
//
// Prints the median wall and processor time of each and their ratio. With --consume it takes the
// rolls alone, once, for a measure of the process's peak memory from outside (/usr/bin/time).

import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

const args = process.argv.slice(2);
const folder = args.shift();
let rollCount = 200000000;
let runs = 5;
let consume;
while (args.length > 0) {
  const option = args.shift();
  if (option === '--rolls') {
    rollCount = Number(args.shift());
  } else if (option === '--runs') {
    runs = Number(args.shift());
  } else if (option === '--consume') {
    consume = args.shift();
  } else {
    throw new Error('usage: node bench/wasm_rolls.mjs PACKAGE_FOLDER [--rolls N] [--runs N]');
  }
}
const { rollCounts, rolls } = await import(pathToFileURL(resolve(folder, 'lib/index.js')).href);

// Takes every chunk of the rolls, and returns the number of bytes they held.
async function consumeRolls(seed, count) {
  let bytes = 0;
  for await (const chunk of rolls(seed, count)) {
    bytes += chunk.length;
  }
  return bytes;
}

if (consume !== undefined) {
  console.log(`${await consumeRolls('1', consume)} bytes`);
  process.exit(0);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The wall time and this process's processor time (user and system) of `work`, in milliseconds.
async function timed(work) {
  const cpu = process.cpuUsage();
  const start = performance.now();
  await work();
  const wall = performance.now() - start;
  const used = process.cpuUsage(cpu);
  return { wall, cpu: (used.user + used.system) / 1000 };
}

const counted = [];
const rolled = [];
for (let run = 0; run < runs; run++) {
  const seed = String(run + 1);
  // In turn, the counts first in even runs and the rolls first in odd ones.
  const pair = [
    async () => counted.push(await timed(() => rollCounts(seed, rollCount))),
    async () =>
      rolled.push(
        await timed(async () => {
          const bytes = await consumeRolls(seed, rollCount);
          if (bytes !== 2 * rollCount) {
            throw new Error(`${bytes} bytes for ${rollCount} rolls`);
          }
        }),
      ),
  ];
  for (const work of run % 2 === 0 ? pair : pair.reverse()) {
    await work();
  }
}
const shown = (timings, key) => `${median(timings.map((t) => t[key])).toFixed(0)} ms`;
const ratio = (key) =>
  (median(rolled.map((t) => t[key])) / median(counted.map((t) => t[key]))).toFixed(2);
console.log(`${rollCount} rolls, medians of ${runs} runs in turn:`);
console.log(`  rollCounts: ${shown(counted, 'wall')} wall, ${shown(counted, 'cpu')} processor`);
console.log(`  rolls:      ${shown(rolled, 'wall')} wall, ${shown(rolled, 'cpu')} processor`);
console.log(`  rolls against rollCounts: ${ratio('wall')}x wall, ${ratio('cpu')}x processor`);
