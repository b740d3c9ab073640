import assert from 'node:assert/strict';
import { test } from 'node:test';

import { countInParts } from '../lib/count-parts.js';
import { openCounts, openTable } from '../lib/dice-table.js';
import { rollCounts, rollTable, rollTableSize, rollTableStream } from '../lib/index.js';
import { nativeOutput, nativeRollCount, nativeTail, needsNative } from './reference.js';

const rollsPerRow = 10;

// The number of rows of the native program's table from the one that holds roll `from` to its end.
function rowsFrom(seed, count, from) {
  return Math.ceil(nativeRollCount([seed, count]) / rollsPerRow) - Math.floor(from / rollsPerRow);
}

async function text(parts) {
  let whole = '';
  for await (const part of parts) {
    whole += typeof part === 'string' ? part : part.toString('latin1');
  }
  return whole;
}

// The rows from the one that holds roll `from` to the end are the native program's last lines,
// also far into a long table (reached by jumping ahead, not by rolling up to it); the first and
// last roll of a row, the last roll of a rounded count. rollTableSize gives their size.
test('the rows from a roll are those of the whole table', { skip: needsNative }, async () => {
  const cases = [
    ['7', '200000', 0],
    ['7', '200000', 9],
    ['7', '200000', 10],
    ['7', '200000', 123457],
    ['7', '200000', 199999],
    ['1', '25', 29],
    ['12abc', '7xyz', 3],
    ['9', '150000000', 149999990],
    ['9', '150000000', 149987655],
  ];
  // Each table's last lines, taken once for the earliest `from` asked of it.
  const tails = new Map();
  for (const [seed, count, from] of cases) {
    const key = `${seed} ${count}`;
    const rows = rowsFrom(seed, count, from);
    if ((tails.get(key)?.rows ?? 0) < rows) {
      tails.set(key, { rows, lines: nativeTail([seed, count], rows).split(/(?<=\n)/) });
    }
  }
  for (const [seed, count, from] of cases) {
    const { lines } = tails.get(`${seed} ${count}`);
    const expected = lines.slice(-rowsFrom(seed, count, from)).join('');
    assert.equal(await text(rollTable(seed, count, { from })), expected, `${seed} ${count} from ${from}`);
    assert.equal(await text(rollTableStream(seed, count, { from })), expected, `${seed} ${count} stream`);
    assert.equal(await rollTableSize(seed, count, { from }), expected.length, `size ${from}`);
  }
});

// The shared module's rows between two rolls: the rows that hold `from` up to `to - 1`, their size,
// and the table's rounded count; nothing where the range is empty or past the end.
test('openTable gives the rows between two rolls', { skip: needsNative }, async () => {
  const lines = nativeOutput(['7', '2005']).split('\n').slice(2, -1).map((line) => `${line}\n`);
  const cases = [
    [0, 1, lines.slice(0, 1)],
    [15, 35, lines.slice(1, 4)],
    [19, 21, lines.slice(1, 3)],
    [2000, undefined, lines.slice(200)],
    [1995, 99999, lines.slice(199)],
    [2010, undefined, []],
    [20, 20, []],
    [20, 10, []],
    [2 ** 40, undefined, []],
  ];
  for (const [from, to, rows] of cases) {
    const table = await openTable('7', '2005', { from, to });
    const got = await text((function* () {
      for (let part = table.pull(); part !== null; part = table.pull()) yield Buffer.from(part);
    })());
    assert.equal(got, rows.join(''), `from ${from} to ${to}`);
    assert.equal(table.size, got.length, `size from ${from} to ${to}`);
    assert.equal(table.rolls, 2010);
  }
  assert.equal((await openTable('7', '0')).rolls, 0);
  await assert.rejects(openTable('7', '20', { from: -1 }), RangeError);
});

// How often each pair and each sum came, as in the native program's table.
function nativeCounts(args) {
  const pairs = new Array(36).fill(0);
  const sums = new Array(11).fill(0);
  for (const [, first, second] of nativeOutput(args).matchAll(/([1-6])-([1-6])/g)) {
    pairs[(first - 1) * 6 + (second - 1)]++;
    sums[Number(first) + Number(second) - 2]++;
  }
  return { pairs, sums };
}

// Pearson's chi-square of `sums` against fair dice, and its upper tail with 10 degrees of freedom,
// which for an even number of them is a finite sum.
function chiSquareOf(sums) {
  const rolls = sums.reduce((a, b) => a + b, 0);
  const chiSquare = sums.reduce((sum, observed, index) => {
    const expected = (rolls * (6 - Math.abs(index - 5))) / 36;
    return sum + (observed - expected) ** 2 / expected;
  }, 0);
  let term = 1;
  let tail = 0;
  for (let i = 0; i < 5; i++) {
    tail += term;
    term *= chiSquare / 2 / (i + 1);
  }
  return { chiSquare, pValue: Math.exp(-chiSquare / 2) * tail };
}

// Tables of one roll up to more than rollCounts counts in one step (4,194,304 rolls).
test('the counts are those of the native program\'s table', { skip: needsNative }, async () => {
  for (const [seed, count] of [['1', '25'], ['7', '200000'], ['-1', '99991'], ['3', '1'], ['9', '4194311']]) {
    const { pairs, sums } = nativeCounts([seed, count]);
    const counts = await rollCounts(seed, count);
    const what = `${seed} ${count}`;
    assert.equal(counts.rolls, nativeRollCount([seed, count]), what);
    assert.deepEqual(counts.pairs, pairs, what);
    assert.deepEqual(counts.sums, sums, what);
    const expected = chiSquareOf(sums);
    assert.ok(Math.abs(counts.chiSquare - expected.chiSquare) <= 1e-9 * expected.chiSquare, what);
    assert.ok(Math.abs(counts.pValue - expected.pValue) <= 1e-9, `${what}: p ${counts.pValue}`);
  }
  const none = await rollCounts('5', '0');
  assert.equal(none.rolls, 0);
  assert.deepEqual(none.pairs, new Array(36).fill(0));
});

// The whole table's counts in one count, in this thread.
async function countedInOne(seed, count) {
  const counting = await openCounts(seed, count);
  counting.step(2 ** 31 - 1);
  return counting.counts();
}

// Tables counted in parts, in worker threads, into which the rolls do not divide (ten rolls in
// three and four parts, more parts than rolls): the counts and their fit are those of one count of
// the whole table, and the counts the native program's.
test('counted in parts in worker threads, the counts are those of one count and of the native table', { skip: needsNative }, async () => {
  for (const [seed, count, parts] of [
    ['1', '10', 3],
    ['12abc', '7xyz', 4],
    ['1', '25', 2],
    ['3', '1', 15],
    ['-1', '99991', 7],
    ['9', '4194311', 3],
  ]) {
    const what = `${seed} ${count} in ${parts} parts`;
    const rolls = nativeRollCount([seed, count]);
    const counts = await countInParts(seed, count, rolls, parts);
    const { pairs, sums } = nativeCounts([seed, count]);
    assert.equal(counts.rolls, rolls, what);
    assert.deepEqual(counts.pairs, pairs, what);
    assert.deepEqual(counts.sums, sums, what);
    assert.deepEqual(counts, await countedInOne(seed, count), what);
  }
});

// A table large enough for rollCounts to count it in worker threads: the counts of one count.
test('rollCounts of a large table gives the counts of one count of it', async () => {
  const counts = await rollCounts('5', 100000003);
  assert.equal(counts.rolls, 100000010);
  assert.deepEqual(counts, await countedInOne('5', '100000003'));
});

// A step at a time: the number counted so far, and the counts of those rolls alone.
test('openCounts counts a step at a time', { skip: needsNative }, async () => {
  const counting = await openCounts('7', '2005');
  assert.equal(counting.rolls, 2010);
  assert.equal(counting.step(25), 25);
  const firstRows = nativeOutput(['7', '25']).replace(/^.*\n.*\n/, '');
  const first = counting.counts();
  assert.equal(first.rolls, 25);
  assert.equal(first.pairs.reduce((a, b) => a + b, 0), 25);
  // The first 25 rolls of the longer table are the first 25 of the table of 30 (the same seed).
  const pairs = new Array(36).fill(0);
  for (const [, a, b] of [...firstRows.matchAll(/([1-6])-([1-6])/g)].slice(0, 25)) pairs[(a - 1) * 6 + (b - 1)]++;
  assert.deepEqual(first.pairs, pairs);
  assert.equal(counting.step(5000), 2010);
  assert.equal(counting.step(5000), 2010);
  assert.deepEqual(counting.counts().pairs, nativeCounts(['7', '2005']).pairs);
  assert.throws(() => counting.step(0), RangeError);
});
