// A table's rolls counted in parts side by side, each part in a worker thread of its own
// (count-part-worker.js) from the generator jumped ahead to the part's first roll, and the parts'
// counts added; their chi-square and p-value come from the program's own code too (dice-table.js).

import { Worker } from 'node:worker_threads';
import { pairsFit } from './dice-table.js';

const workerUrl = new URL('count-part-worker.js', import.meta.url);

// The counts of the part of the table for the texts `seed` and `rolls` from roll `from` up to, not
// including, roll `to`, counted in a new worker thread: a promise of {rolls, pairs}.
function countPart(seed, rolls, from, to) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerUrl, { workerData: { seed, rolls, from, to } });
    let answer = null;
    worker.once('message', (message) => (answer = message));
    worker.once('error', reject);
    worker.once('exit', (code) =>
      answer ? resolve(answer) : reject(new Error(`a count's worker thread ended with ${code} and no counts`)),
    );
  });
}

// How the rolls of the table for the texts `seed` and `rolls`, of `rollCount` rounded rolls (from
// 1), came out, counted in `parts` parts of about equal size (no more than the rolls), each in a
// worker thread: {rolls, pairs, sums, chiSquare, pValue}, as openCounts().counts() gives them.
export async function countInParts(seed, rolls, rollCount, parts) {
  const count = Math.min(parts, rollCount);
  const starts = Array.from({ length: count + 1 }, (_, part) => Math.floor((part * rollCount) / count));
  const counted = await Promise.all(
    starts.slice(1).map((to, part) => countPart(seed, rolls, starts[part], to)),
  );
  const pairs = counted.reduce((sum, each) => sum.map((value, i) => value + each.pairs[i]), new Array(36).fill(0));
  const sums = new Array(11).fill(0);
  pairs.forEach((value, i) => (sums[Math.floor(i / 6) + (i % 6)] += value));
  const total = counted.reduce((sum, each) => sum + each.rolls, 0);
  return { rolls: total, pairs, sums, ...(await pairsFit(pairs)) };
}
