// Times the Node package's checkTable on a table's file against reading the same file through with
// fs.createReadStream (its default chunks of 64 KiB, each chunk's length added up and nothing
// more), in turn (the check first in odd runs, the read first in even ones); checks that every run
// of the check says that every roll matches and that the read-through saw the whole file, and
// prints the median wall and processor (user and system) time of each and their ratio.
//
//   node bench/node_check.mjs PACKAGE_FOLDER FILE ROLLS [RUNS]

import { createReadStream, statSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, file, rollsArgument, runsArgument = '5'] = process.argv.slice(2);
if (!folder || !file || !rollsArgument) {
  console.error('usage: node bench/node_check.mjs PACKAGE_FOLDER FILE ROLLS [RUNS]');
  process.exit(2);
}
const { checkTable } = await import(pathToFileURL(resolve(folder, 'lib', 'check.js')).href);
const size = statSync(file).size;
const rolls = Number(rollsArgument);
const runs = Number(runsArgument);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function readThrough() {
  let read = 0;
  for await (const chunk of createReadStream(file)) {
    read += chunk.length;
  }
  if (read !== size) {
    throw new Error(`the read-through saw ${read} bytes of ${size}`);
  }
}

async function check() {
  const result = await checkTable(file);
  if (!result.matches || Number(result.rolls) !== rolls) {
    throw new Error(`the check says: ${result.verdict}`);
  }
}

// Resolves to the wall and processor seconds of one call of `work`.
async function timed(work) {
  const start = performance.now();
  const usage = process.cpuUsage();
  await work();
  const { user, system } = process.cpuUsage(usage);
  return { wall: (performance.now() - start) / 1000, cpu: (user + system) / 1e6 };
}

await check(); // the module compiled once, and the file brought into the page cache
const times = { check: [], read: [] };
for (let run = 0; run < runs; run++) {
  const order = run % 2 === 0 ? ['check', 'read'] : ['read', 'check'];
  for (const name of order) {
    times[name].push(await timed(name === 'check' ? check : readThrough));
  }
}
const wall = (name) => median(times[name].map((t) => t.wall));
const cpu = (name) => median(times[name].map((t) => t.cpu));
const ratios = times.check.map((t, i) => t.wall / times.read[i].wall);
console.log(`${rolls.toLocaleString('en')} rolls, ${(size / 1e9).toFixed(2)} GB, medians of ${runs} runs:`);
for (const name of ['read', 'check']) {
  console.log(
    `  ${name === 'read' ? 'read-through (createReadStream)' : 'checkTable'}: wall ${wall(name).toFixed(2)} s` +
      ` (${(size / wall(name) / 1e9).toFixed(2)} GB/s), processor ${cpu(name).toFixed(2)} s`,
  );
}
console.log(`  each run, check / read-through: ${ratios.map((r, i) => `${times.check[i].wall.toFixed(2)} / ${times.read[i].wall.toFixed(2)} s`).join(', ')}`);
console.log(`  checkTable against the read-through: ${median(ratios).toFixed(2)}x wall (median of the runs' ratios; ${(wall('check') / wall('read')).toFixed(2)}x of the medians)`);
