// A worker thread of count-parts.js: counts the part of a table that its workerData names ({seed,
// rolls, from, to}: the table's texts and the part's first roll and end) and posts {rolls, pairs},
// the part's counts, to the thread that started it.

import { parentPort, workerData } from 'node:worker_threads';
import { openCounts } from './dice-table.js';

const { seed, rolls, from, to } = workerData;
const counting = await openCounts(seed, rolls, { from, to });
while (counting.step(2 ** 31 - 1) < counting.rolls) {
  // Each step counts up to the end of the part.
}
const { rolls: counted, pairs } = counting.counts();
parentPort.postMessage({ rolls: counted, pairs });
