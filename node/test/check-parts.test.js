import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { Worker } from 'node:worker_threads';

import { checkFileInParts, checkPartHere } from '../lib/check-parts.js';
import { checkTable, partsFrom } from '../lib/check.js';
import { nativeCsv, nativeOutput, needsNative } from './reference.js';

const workerUrl = new URL('../lib/check-part-worker.js', import.meta.url);
const folder = mkdtempSync(join(tmpdir(), 'dice-check-parts-'));
after(() => rmSync(folder, { recursive: true }));

// The native program's table of seed 7 and 100,010 rolls, and its lines. In 5 parts, the parts
// start at rolls 0, 20,000, 40,000, 60,000 and 80,000 (the row of roll r is line 2 + r / 10, from
// 0), all of them below the check in one thread's threshold of size, which checkTable takes.
const text = needsNative ? '' : nativeOutput(['7', '100010']);
const lines = text.split('\n');
const rowLine = (roll) => 2 + roll / 10;
const parts = 5;
const boundary = 40000;

// The lines with `change` made to a copy of them, joined again.
function edited(change) {
  const copy = [...lines];
  change(copy);
  return copy.join('\n');
}

// The line with its `index`th pair (from 0) changed to another.
function pairChanged(line, index) {
  let at = 0;
  return line.replace(/[1-6]-([1-6])/g, (pair, second) => (at++ === index ? `${pair[0]}-${(Number(second) % 6) + 1}` : pair));
}

let written = 0;
function fileOf(bytes) {
  const file = join(folder, `${written++}.txt`);
  writeFileSync(file, Buffer.from(bytes, 'latin1'));
  return file;
}

// The program's text, laid out and changed in each way that the check tells apart, each checked
// in parts and in one thread: the results are the same, field by field. `rest`: whether a part's
// rows end elsewhere than where the next part starts, so that the file from there is checked
// again in this thread (the rows are shifted); in every other case, the parts alone tell.
const textCases = needsNative ? [] : [
  ['the table', text, false],
  ['CR LF', text.replaceAll('\n', '\r\n'), false],
  ['trailing blanks removed, CR LF', text.replace(/ +\n/g, '\n').replaceAll('\n', '\r\n'), false],
  ["a dialogue run's output", nativeOutput([], '7\n100010\n\n'), false],
  ['a die changed in a later part', edited((copy) => (copy[rowLine(87650)] = pairChanged(copy[rowLine(87650)], 6))), false],
  ['dice changed in two parts', edited((copy) => {
    copy[rowLine(30000)] = pairChanged(copy[rowLine(30000)], 0);
    copy[rowLine(99990)] = pairChanged(copy[rowLine(99990)], 9);
  }), false],
  ['the row before a part boundary missing', edited((copy) => copy.splice(rowLine(boundary - 10), 1)), true],
  ['the row at a part boundary missing', edited((copy) => copy.splice(rowLine(boundary), 1)), true],
  ['a row doubled at a part boundary', edited((copy) => copy.splice(rowLine(boundary), 0, copy[rowLine(boundary)])), true],
  ['rows out of order in a middle part', edited((copy) => copy.splice(rowLine(50000), 2, copy[rowLine(50010)], copy[rowLine(50000)])), false],
  ['the file cut short in a middle part', lines.slice(0, rowLine(45000)).join('\n') + '\n', false],
  ['the file cut short inside a row of the last part', text.slice(0, text.length - 100), false],
  ['one row with CR LF in a later part', edited((copy) => (copy[rowLine(70000)] += '\r')), true],
  ['a line that is no row in a later part', edited((copy) => (copy[rowLine(65000)] = 'hello')), false],
  ['rows past the end', text + lines[rowLine(100000)] + '\n', false],
  ['a header of another seed', text.replace('RNG Seed = 7\n', 'RNG Seed = 8\n'), false],
  ['a count that is not a multiple of ten', text.replace('Number of rolls = 100010\n', 'Number of rolls = 100005\n'), false],
];

test('a text checked in parts gives what one check gives, for every kind of difference', { skip: needsNative }, async () => {
  for (const [name, bytes, rest] of textCases) {
    const file = fileOf(bytes);
    const one = await checkTable(file);
    for (const seed of [undefined, '7']) {
      let started = 0;
      const start = (part) => {
        started++;
        return new Worker(workerUrl, { workerData: part, execArgv: [], env: {} });
      };
      const here = [];
      const checkHere = (part) => {
        here.push(part.from);
        return checkPartHere(part);
      };
      const inParts = await checkFileInParts(file, statSync(file).size, seed, parts, start, checkHere);
      const expected = seed === undefined ? one : await checkTable(file, { seed });
      assert.deepEqual(inParts, expected, `${name}, seed ${seed}`);
      assert.ok(started >= 2, `${name}: ${started} threads started`);
      assert.equal(here.length, rest ? 1 : 0, `${name}: checked again in this thread from ${here}`);
    }
  }
  assert.ok(partsFrom > text.length, 'the cases are checked in one thread by checkTable');
});

// Only the program's text with its header is cut into parts: the others are left to one thread.
test('leaves a source that is not a text with its header to one thread', { skip: needsNative }, async () => {
  const others = [
    ['the CSV', nativeCsv(['7', '100010']), '7'],
    ['rows alone', lines.slice(rowLine(50000)).join('\n'), '7'],
    ['a text of one row', nativeOutput(['7', '10']), undefined],
    ['no table', 'hello\n'.repeat(1000), undefined],
    ['a header alone', 'RNG Seed = 7\n', undefined],
    ['an empty file', '', undefined],
  ];
  for (const [name, bytes, seed] of others) {
    const file = fileOf(bytes);
    assert.equal(await checkFileInParts(file, statSync(file).size, seed, parts, () => assert.fail(`${name}: a thread`)), null, name);
  }
});

// The error Node gives where a thread cannot start, thrown by the constructor or given by the
// worker before it ends.
const initFailure = () => Object.assign(new Error('EAGAIN'), { code: 'ERR_WORKER_INIT_FAILED' });
function workerThatCannotStart() {
  const worker = new EventEmitter();
  setImmediate(() => {
    worker.emit('error', initFailure());
    worker.emit('exit', 1);
  });
  return worker;
}

test('a part whose thread cannot start is checked in this thread', { skip: needsNative }, async () => {
  const file = fileOf(textCases[4][1]);
  const expected = await checkTable(file);
  const ways = [
    ['the constructor throws', () => { throw initFailure(); }],
    ['the worker gives the error', workerThatCannotStart],
  ];
  for (const [way, fail] of ways) {
    for (const starts of [() => false, (n) => n % 2 === 0]) {
      let tries = 0;
      const failed = [];
      const start = (part) => {
        if (starts(tries++)) {
          return new Worker(workerUrl, { workerData: part });
        }
        failed.push(part.from);
        return fail();
      };
      const here = [];
      const checkHere = (part) => {
        here.push(part.from);
        return checkPartHere(part);
      };
      assert.deepEqual(await checkFileInParts(file, statSync(file).size, undefined, parts, start, checkHere), expected, way);
      assert.equal(tries, parts, way);
      assert.deepEqual(here, failed, `${way}: the parts checked in this thread`);
    }
  }
});

// A thread that fails once started: the others are ended, and the check is rejected with a
// sentence that says which part failed and how.
test('a thread that fails once started ends the check and its other threads', { skip: needsNative }, async () => {
  const file = fileOf(text);
  const failures = [
    ['an error', "throw new Error('no memory for the check')", /failed: no memory for the check$/],
    ['an exit with no result', 'process.exit(3)', /ended with exit code 3 and gave no result$/],
  ];
  for (const [what, code, ending] of failures) {
    let tries = 0;
    const threads = [];
    const start = (part) => {
      // The other threads wait to be ended.
      const worker = new Worker(tries++ === 2 ? code : 'setInterval(() => {}, 1000)', { eval: true, workerData: part });
      const thread = { exited: false };
      worker.once('exit', () => (thread.exited = true));
      threads.push(thread);
      return worker;
    };
    await assert.rejects(checkFileInParts(file, statSync(file).size, undefined, parts, start), (error) => {
      assert.match(error.message, /^The check in parts failed, and each of its threads was ended: the thread checking bytes \d+ to \d+ /, what);
      assert.match(error.message, ending, what);
      return true;
    });
    assert.equal(tries, parts, what);
    assert.deepEqual(threads.map((thread) => thread.exited), new Array(parts).fill(true), `${what}: ended`);
  }
});
