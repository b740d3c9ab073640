// A worker thread of check-parts.js: checks the part of a table's file that its workerData names
// ({path, seed, rolls, kind, from, to, start, end}: the file, the table's texts, the part as
// openCheckPart takes it, and the bytes of the file it reads, from `start` up to and including
// `end`, or to the file's end) and posts {taken, result}: how many of those bytes the part took,
// and its result with its record.

import { createReadStream } from 'node:fs';
import { parentPort, workerData } from 'node:worker_threads';
import { openCheckPart } from './dice-table.js';
import { fileChunk } from './check-parts.js';

const { path, seed, rolls, kind, from, to, start, end } = workerData;
const check = await openCheckPart(seed, rolls, { kind, from, to });
let taken = 0;
for await (const chunk of createReadStream(path, { start, end, highWaterMark: fileChunk })) {
  const took = check.feed(chunk);
  taken += took;
  if (took < chunk.length) {
    break;
  }
}
parentPort.postMessage({ taken, result: check.finish() });
