import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { test } from 'node:test';
import { Worker } from 'node:worker_threads';

import { countInParts } from '../lib/count-parts.js';
import { openCounts } from '../lib/dice-table.js';

const workerUrl = new URL('../lib/count-part-worker.js', import.meta.url);

// The whole table's counts in one count, in this thread.
async function countedInOne(seed, count) {
  const counting = await openCounts(seed, count);
  counting.step(2 ** 31 - 1);
  return counting.counts();
}

// The counting threads take none of the caller's options, neither on its command line nor in
// NODE_OPTIONS: under `node --input-type=module -e`, which a thread would refuse for its file, the
// count in threads is that of one count.
test('the counting threads take none of the options of the caller', async () => {
  const program = `
    import { countInParts } from ${JSON.stringify(new URL('../lib/count-parts.js', import.meta.url).href)};
    console.log(JSON.stringify(await countInParts('3', '1001', 1010, 3)));`;
  const expected = JSON.parse(JSON.stringify(await countedInOne('3', '1001')));
  const cases = [
    ['--input-type=module on the command line', ['--input-type=module', '-e', program], {}],
    ['--input-type=module in NODE_OPTIONS', ['-e', program], { NODE_OPTIONS: '--input-type=module' }],
  ];
  for (const [what, args, env] of cases) {
    const run = spawnSync(process.execPath, args, { encoding: 'utf8', env: { ...process.env, ...env } });
    assert.equal(run.stderr, '', what);
    assert.equal(run.status, 0, what);
    assert.deepEqual(JSON.parse(run.stdout), expected, what);
  }
});

// The error Node gives where a thread cannot start (the system has no thread to spare): the
// Worker constructor throws it, or the worker gives it as its error before it ends.
function initFailure() {
  return Object.assign(new Error('EAGAIN'), { code: 'ERR_WORKER_INIT_FAILED' });
}

// A worker that gives the error of a thread that could not start, and ends, as Node's does.
function workerThatCannotStart() {
  const worker = new EventEmitter();
  setImmediate(() => {
    worker.emit('error', initFailure());
    worker.emit('exit', 1);
  });
  return worker;
}

// Threads that cannot start, in each way and pattern: the parts of those that did not are counted
// by those that did, or by this thread where none did, and the counts are those of one count.
test('a thread that cannot start leaves its part to the others', async () => {
  const patterns = [
    ['no thread starts', () => false],
    ['the first thread alone starts', (n) => n === 0],
    ['every other thread starts', (n) => n % 2 === 0],
    ['all but the first start', (n) => n > 0],
  ];
  const ways = [
    ['the constructor throws', () => { throw initFailure(); }],
    ['the worker gives the error', workerThatCannotStart],
  ];
  const expected = await countedInOne('7', '200003');
  for (const [pattern, starts] of patterns) {
    for (const [way, fail] of ways) {
      let tries = 0;
      const started = [];
      const start = (part) => {
        if (!starts(tries++)) {
          return fail();
        }
        const worker = new Worker(workerUrl, { workerData: part });
        started.push(worker);
        return worker;
      };
      const what = `${pattern}, ${way}`;
      assert.deepEqual(await countInParts('7', '200003', 200010, 5, start), expected, what);
      assert.ok(tries >= 5, `${what}: ${tries} threads tried`);
    }
  }
});

// A thread that fails once started, by an error or by ending with no counts: every other thread
// of the count is ended by the time the count is rejected, with a sentence that says what failed.
// The other parts are far too long to end by themselves first (500,000,000 rolls each).
test('a thread that fails once started ends the count and its other threads', async () => {
  const failures = [
    ['an error', "throw new Error('no memory for the count')", /failed: no memory for the count$/],
    ['an exit with no counts', 'process.exit(3)', /ended with exit code 3 and gave no counts$/],
  ];
  for (const [what, code, ending] of failures) {
    let tries = 0;
    const threads = [];
    const start = (part) => {
      const worker =
        tries++ === 2 ? new Worker(code, { eval: true }) : new Worker(workerUrl, { workerData: part });
      const thread = { exited: false };
      worker.once('exit', () => (thread.exited = true));
      threads.push(thread);
      return worker;
    };
    await assert.rejects(countInParts('9', '2000000000', 2000000000, 4, start), (error) => {
      assert.match(
        error.message,
        /^The count in parts failed, and each of its threads was ended: the thread counting rolls 1000000000 to 1499999999 /,
        what,
      );
      assert.match(error.message, ending, what);
      return true;
    });
    assert.equal(tries, 4, what);
    assert.deepEqual(threads.map((thread) => thread.exited), [true, true, true, true], `${what}: ended`);
  }
});

// A worker that counts nothing until it is ended, and then posts counts of no rolls, as a thread
// may that ends its part while it is being ended; it ends (its exit) right after.
function workerThatAnswersWhenEnded() {
  const worker = new EventEmitter();
  worker.terminate = () =>
    new Promise((resolve) => {
      setImmediate(() => {
        worker.emit('message', { rolls: 0, pairs: new Array(36).fill(0) });
        worker.emit('exit', 0);
        resolve(0);
      });
    });
  return worker;
}

// Once a thread has failed, no thread starts, also where one gives its counts while the others
// are being ended and a part that could not start earlier is left: the first thread runs until
// it is ended, the second cannot start, the third fails.
test('no thread starts once the count has failed', async () => {
  const made = [
    workerThatAnswersWhenEnded,
    () => {
      throw initFailure();
    },
    () => new Worker("throw new Error('no memory for the count')", { eval: true }),
  ];
  let tries = 0;
  const start = () => (made[tries++] ?? workerThatAnswersWhenEnded)();
  await assert.rejects(countInParts('9', '2000', 2000, 3, start), /failed: no memory for the count$/);
  assert.equal(tries, 3);
});
