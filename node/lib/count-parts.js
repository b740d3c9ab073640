// A table's rolls counted in parts side by side, each part in a worker thread of its own
// (count-part-worker.js) from the generator jumped ahead to the part's first roll, and the parts'
// counts added by the program's own code, which gives their sums, chi-square and p-value too
// (dice-table.js); the parts are cut as the page cuts them (table-parts.js).
// The threads count with no options of the caller's: they take neither the process's command-line
// options (execArgv; `--input-type` alone would stop them) nor its NODE_OPTIONS. A thread that
// cannot start (the system has none to spare) leaves its part to the threads that did, or to this
// one where none did; a thread that fails once started ends the others, and the count fails.

import { setImmediate } from 'node:timers/promises';
import { Worker } from 'node:worker_threads';
import { addParts, openCounts } from './dice-table.js';
import { splitTable } from './table-parts.js';

const workerUrl = new URL('count-part-worker.js', import.meta.url);

// Rolls counted in this thread between two turns of the event loop, where no thread could start.
const countStep = 1 << 22;

// A new worker thread that counts the part `part` ({seed, rolls, from, to}). Throws where the
// thread cannot start.
function startCountWorker(part) {
  return new Worker(workerUrl, { workerData: part, execArgv: [], env: {} });
}

// The error of a thread that could not start: Node's, thrown by the Worker constructor or given
// as its first error.
function startFailed(error) {
  return error?.code === 'ERR_WORKER_INIT_FAILED';
}

// Which rolls `part` counts, in a message.
function partName({ from, to }) {
  return `rolls ${from} to ${to - 1}`;
}

// The counts of `part` in a worker thread started by `start`: a promise of {rolls, pairs}, or of
// null where the thread could not start; rejected, with an error that says which part failed and
// how, where it failed once started. `running` holds the thread while it runs.
function countInWorker(part, start, running) {
  let worker;
  try {
    worker = start(part);
  } catch (error) {
    if (startFailed(error)) {
      return Promise.resolve(null);
    }
    const why = `the thread for ${partName(part)} could not start: ${error.message}`;
    return Promise.reject(new Error(why, { cause: error }));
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
        const why = `the thread counting ${partName(part)} failed: ${failure.message}`;
        reject(new Error(why, { cause: failure }));
      } else {
        const why = `the thread counting ${partName(part)} ended with exit code ${code}`;
        reject(new Error(`${why} and gave no counts`));
      }
    });
  });
}

// The counts of `part` in this thread, a step at a time, letting other work run between steps.
async function countHere(part) {
  try {
    const counting = await openCounts(part.seed, part.rolls, { from: part.from, to: part.to });
    try {
      while (counting.step(countStep) < counting.rolls) {
        await setImmediate();
      }
      const { rolls, pairs } = counting.counts();
      return { rolls, pairs };
    } finally {
      counting.end();
    }
  } catch (error) {
    const why = `counting ${partName(part)} in this thread failed: ${error.message}`;
    throw new Error(why, { cause: error });
  }
}

// How the rolls of the table for the texts `seed` and `rolls`, of `rollCount` rounded rolls (from
// 1), came out, counted in `parts` parts of about equal size (no more than the rolls), each in a
// worker thread that `start(part)` starts (a new Worker of count-part-worker.js, which the tests
// replace to make threads that fail): {rolls, pairs, sums, chiSquare, pValue}, as
// openCounts().counts() gives them. Each of up to `parts` threads counts a part, and the threads
// that end take the parts left; a part whose thread cannot start waits for one that ends, and
// where none is left running, this thread counts it. Where a thread fails once started, the
// others are ended before the promise is rejected with an error that says so.
export async function countInParts(seed, rolls, rollCount, parts, start = startCountWorker) {
  const left = splitTable(rollCount, parts).map(({ from, to }) => ({ seed, rolls, from, to }));
  const count = left.length;
  const counted = [];
  const running = new Set();
  let failed = false;
  // One lane of threads: a part at a time, each in a new thread, until none is left, one could
  // not start, or the count failed (then no lane starts another).
  const lane = async () => {
    while (left.length > 0 && !failed) {
      const part = left.shift();
      let answer;
      try {
        answer = await countInWorker(part, start, running);
      } catch (error) {
        failed = true;
        throw error;
      }
      if (answer === null) {
        left.push(part);
        return;
      }
      counted.push(answer);
    }
  };
  try {
    await Promise.all(Array.from({ length: count }, lane));
    while (left.length > 0) {
      counted.push(await countHere(left.shift()));
    }
  } catch (error) {
    failed = true;
    await Promise.all([...running].map((worker) => worker.terminate()));
    const why = `The count in parts failed, and each of its threads was ended: ${error.message}`;
    throw new Error(why, { cause: error });
  }
  return addParts(counted.map((each) => each.pairs));
}
