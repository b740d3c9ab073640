// Times the Node package's count of a table's rolls (rollCounts) in one thread against worker
// threads: for each number of rolls, in turn, the count in the calling thread (openCounts, a step
// of 4,194,304 rolls between turns of the event loop, as rollCounts counts below its threshold) and
// the count in parts in PARTS worker threads (countInParts, as rollCounts counts from its threshold
// on), each run with another seed; prints the median wall time of each and their ratio.
//
//   node bench/node_counts.mjs PACKAGE_FOLDER PARTS [RUNS [ROLLS,ROLLS...]]

import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setImmediate } from 'node:timers/promises';

const [folder, partsArgument, runsArgument = '7', rollsArgument = '10000000,50000000,100000000,200000000,2147483640'] =
  process.argv.slice(2);
if (!folder || !partsArgument) {
  console.error('usage: node bench/node_counts.mjs PACKAGE_FOLDER PARTS [RUNS [ROLLS,ROLLS...]]');
  process.exit(2);
}
const lib = (name) => import(pathToFileURL(resolve(folder, 'lib', name)).href);
const { openCounts } = await lib('dice-table.js');
const { countInParts } = await lib('count-parts.js');
const parts = Number(partsArgument);
const runs = Number(runsArgument);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function inThread(seed, rolls) {
  const counting = await openCounts(seed, rolls);
  while (counting.step(1 << 22) < counting.rolls) {
    await setImmediate();
  }
  return counting.counts();
}

await inThread('1', '10'); // the module compiled once, as rollCounts's first call does
for (const rolls of rollsArgument.split(',').map(Number)) {
  const times = { thread: [], parts: [] };
  for (let run = 0; run < runs; run++) {
    const seed = String(run + 1);
    let start = performance.now();
    const one = await inThread(seed, String(rolls));
    times.thread.push(performance.now() - start);
    start = performance.now();
    const split = await countInParts(seed, String(rolls), one.rolls, parts);
    times.parts.push(performance.now() - start);
    if (JSON.stringify(split) !== JSON.stringify(one)) {
      throw new Error(`the parts' counts differ from the one count's: seed ${seed}, ${rolls} rolls`);
    }
  }
  const [thread, split] = [median(times.thread), median(times.parts)];
  console.log(
    `${rolls.toLocaleString('en')} rolls: one thread ${thread.toFixed(0)} ms, ${parts} worker threads ` +
      `${split.toFixed(0)} ms (${(split / thread).toFixed(2)}x; medians of ${runs})`,
  );
}
