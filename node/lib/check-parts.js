// A table's file checked in parts side by side, each part in a worker thread of its own
// (check-part-worker.js) from the generator jumped ahead to the part's first row, and the parts'
// results added up by the module as one check of the file (dice-table.js: openCheckPart,
// addCheckParts). The parts are cut at the rows' starts that the module gives for the program's
// text, laid out as its first rows are; a part ends where its rows do, so parts that each end
// where the next starts hold the file between them, and their sum is what one check says. Where a
// part's rows end elsewhere (a row missing or doubled, a line of another layout), the rest of the
// file from that part's start is checked here as one part, so the result is still one check's.
// The threads start as count-parts.js starts its own: with none of the caller's Node options
// (execArgv, NODE_OPTIONS); a part whose thread cannot start is checked in this thread, and a
// thread that fails once started ends the others, and the check fails.

import { createReadStream } from 'node:fs';
import { Worker } from 'node:worker_threads';
import { addCheckParts, openCheckPart } from './dice-table.js';

// The chunks in which a file is read: 1 MiB, four of the module's buffers. Fewer, larger chunks
// than the stream's default 64 KiB take less of the stream's own work for each byte, which the
// check is quicker with (bench/README.md, node_check.sh); the memory stays flat.
export const fileChunk = 1 << 20;

// The bytes read from the file's start to find its header and its first rows' layout: whole lines
// of them, up to the last line end.
const headBytes = 1 << 16;

const workerUrl = new URL('check-part-worker.js', import.meta.url);

// A new worker thread that checks the part `part` (check-part-worker.js's workerData). Throws where
// the thread cannot start.
function startCheckWorker(part) {
  return new Worker(workerUrl, { workerData: part, execArgv: [], env: {} });
}

// The error of a thread that could not start: Node's, thrown by the Worker constructor or given
// as its first error.
function startFailed(error) {
  return error?.code === 'ERR_WORKER_INIT_FAILED';
}

// Which bytes `part` checks, in a message.
function partName({ start, end }) {
  return `bytes ${start} to ${end ?? 'the end'}`;
}

// Checks `part` in this thread: {taken, result}, as a worker posts it.
export async function checkPartHere(part) {
  const check = await openCheckPart(part.seed, part.rolls, part);
  let taken = 0;
  for await (const chunk of createReadStream(part.path, { start: part.start, end: part.end, highWaterMark: fileChunk })) {
    const took = check.feed(chunk);
    taken += took;
    if (took < chunk.length) {
      break;
    }
  }
  return { taken, result: check.finish() };
}

// Checks `part` in a worker thread started by `start`: a promise of {taken, result}, or of null
// where the thread could not start; rejected, with an error that says which part failed and how,
// where it failed once started. `running` holds the thread while it runs.
function checkInWorker(part, start, running) {
  let worker;
  try {
    worker = start(part);
  } catch (error) {
    if (startFailed(error)) {
      return Promise.resolve(null);
    }
    return Promise.reject(new Error(`the thread for ${partName(part)} could not start: ${error.message}`, { cause: error }));
  }
  running.add(worker);
  return new Promise((resolve, reject) => {
    let answer = null;
    let failure = null;
    worker.once('message', (message) => (answer = message));
    worker.once('error', (error) => (failure = error));
    worker.once('exit', (code) => {
      running.delete(worker);
      if (answer) {
        resolve(answer);
      } else if (startFailed(failure)) {
        resolve(null);
      } else if (failure) {
        reject(new Error(`the thread checking ${partName(part)} failed: ${failure.message}`, { cause: failure }));
      } else {
        reject(new Error(`the thread checking ${partName(part)} ended with exit code ${code} and gave no result`));
      }
    });
  });
}

// The first bytes of the file at `path`, up to `size`.
async function headOf(path, size) {
  const chunks = [];
  let length = 0;
  for await (const chunk of createReadStream(path, { start: 0, end: size - 1 })) {
    chunks.push(chunk);
    length += chunk.length;
  }
  return Buffer.concat(chunks, length);
}

// Checks the file at `path`, of `size` bytes, in `parts` parts, each in a worker thread that
// `start(part)` starts (a new Worker of check-part-worker.js), or in this thread by `here(part)`
// (checkPartHere), where its thread cannot start, and for the rest of the file from a part whose
// rows do not end where the next part starts (the tests replace both, to see which ran): resolves to
// the result, as checkTable's one thread gives it, or to null where the file is not cut into parts
// (it is not the program's text with its header and rows in one layout at its start, or it holds
// fewer rows than parts), for the caller to check in one thread. `seed` is the seed's text given,
// or undefined. Rejects where a thread fails once started, after the others are ended.
export async function checkFileInParts(path, size, seed, parts, start = startCheckWorker, here = checkPartHere) {
  // The header and the first rows, checked as a first part to the table's end: what the text is,
  // its seed, its rows, where they start and how they are laid out.
  if (size === 0) {
    return null;
  }
  const head = await headOf(path, Math.min(size, headBytes));
  const lastLineEnd = head.lastIndexOf(10);
  const probe = await openCheckPart(seed, undefined, { kind: 'first' });
  probe.feed(head.subarray(0, lastLineEnd + 1));
  const found = probe.finish();
  if (found.kind !== 'text' || found.notARow !== null || found.seed === null || found.rolls <= 0 || found.rowsOffset === 0) {
    return null;
  }
  const count = Math.min(parts, found.rolls / 10);
  if (count < 2) {
    return null;
  }
  // The first row of each part, and the byte it starts at in a text laid out as the first rows are;
  // parts that would start past the file's end are left to the part before them, which reads on
  // to the end.
  const layout = found.layout;
  const firsts = [];
  for (let part = 0; part < count; part++) {
    const roll = Math.floor((part * found.rolls) / count / 10) * 10;
    const offset = part === 0 ? 0 : probe.rowOffset(found.rowsOffset, roll, layout);
    if (offset >= size) {
      break;
    }
    firsts.push({ roll, offset });
  }
  const seedText = String(found.seed);
  const rollsText = String(found.rolls);
  const last = firsts.length - 1;
  const partsToCheck = firsts.map(({ roll, offset }, part) => ({
    path,
    seed: part === 0 ? seed : seedText,
    rolls: part === 0 ? undefined : rollsText,
    kind: part === 0 ? 'first' : 'rows',
    from: roll,
    to: part === last ? 0 : firsts[part + 1].roll,
    start: offset,
    // A byte past the part's own, to see whether the part's rows end where the next part starts.
    end: part === last ? undefined : firsts[part + 1].offset,
  }));
  const running = new Set();
  let checked;
  try {
    const answers = await Promise.all(partsToCheck.map((part) => checkInWorker(part, start, running)));
    checked = [];
    for (const [part, answer] of answers.entries()) {
      checked.push(answer ?? (await here(partsToCheck[part])));
    }
  } catch (error) {
    await Promise.all([...running].map((worker) => worker.terminate()));
    throw new Error(`The check in parts failed, and each of its threads was ended: ${error.message}`, { cause: error });
  }
  // The parts up to the first whose rows did not end where the next part starts: that one, where it
  // ended at a line that is no row within its own bytes (the check ends there; one cut off by the
  // byte past them would be a line of the next part), is the last; otherwise the file from its
  // start is checked again here, on to the end, as one part.
  const records = [];
  for (const [part, { taken, result }] of checked.entries()) {
    const own = part === last ? Infinity : partsToCheck[part + 1].start - partsToCheck[part].start;
    if (part === last || taken === own) {
      records.push(result.record);
      continue;
    }
    if (result.notARow !== null && taken <= own) {
      records.push(result.record);
      break;
    }
    const rest = { ...partsToCheck[part], to: 0, end: undefined };
    records.push((await here(rest)).result.record);
    break;
  }
  return addCheckParts(records);
}
