import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openRolls } from '../lib/dice-table.js';
import { rollTable, rolls } from '../lib/index.js';
import { nativeOutput, nativeRollCount, nativeTail, needsNative } from './reference.js';

// The most rolls a chunk holds: the module's buffer of 256 KiB, two bytes a roll.
const chunkRolls = 131072;

// The dice of a table's text (whole, or rows of it), two bytes a roll, from roll `skip` of the
// text on.
function diceOf(text, skip = 0) {
  const dice = [...text.matchAll(/([1-6])-([1-6])/g)].slice(skip);
  return Uint8Array.from(dice.flatMap(([, first, second]) => [Number(first), Number(second)]));
}

// Every chunk of `chunks`, each checked to be a Uint8Array of whole rolls, kept as given (so that
// a chunk that a later one overwrote shows), and their bytes end to end.
async function allRolls(chunks) {
  const kept = [];
  for await (const chunk of chunks) {
    assert.ok(chunk instanceof Uint8Array, 'a chunk is a Uint8Array');
    assert.ok(chunk.length > 0 && chunk.length % 2 === 0, `a chunk of ${chunk.length} bytes`);
    assert.ok(chunk.length <= 2 * chunkRolls, `a chunk of ${chunk.length} bytes`);
    kept.push(chunk);
  }
  const bytes = new Uint8Array(kept.reduce((sum, chunk) => sum + chunk.length, 0));
  kept.reduce((at, chunk) => (bytes.set(chunk, at), at + chunk.length), 0);
  return { chunks: kept.length, bytes };
}

// The seed and the count read as the program reads its arguments, rounded up to whole rows as the
// table is; and a table over several chunks, each kept until the end.
test('the rolls are the dice of the native program\'s table', { skip: needsNative }, async () => {
  const cases = [
    ['1', '25', 1],
    ['-1', '10', 1],
    ['12abc', '7xyz', 1],
    [5489, 1, 1],
    [4294967295n, 20n, 1],
    ['3', '131070', 1],
    ['3', '131080', 2],
    ['3', '300001', 3],
  ];
  for (const [seed, count, chunks] of cases) {
    const expected = diceOf(nativeOutput([String(seed), String(count)]));
    const got = await allRolls(rolls(seed, count));
    assert.equal(got.chunks, chunks, `${seed} ${count}: chunks`);
    assert.deepEqual(got.bytes, expected, `${seed} ${count}`);
  }
});

test('no rolls where the count is 0 or less, or unreadable', async () => {
  for (const count of ['0', '-3', '2147483648', 'abc', '', 0]) {
    assert.equal((await allRolls(rolls('5', count))).chunks, 0, count);
  }
});

// From a roll: the first roll, the first and last of a row, the middle of a row, a chunk's end,
// the last roll of a rounded count; far into a long table (the jump ahead), against the native
// program's last rows there, from which the rolls before `from` in its row are left out.
test('the rolls from a roll are those of the native program there', { skip: needsNative }, async () => {
  const cases = [
    ['7', '300000', 0],
    ['7', '300000', 9],
    ['7', '300000', 10],
    ['7', '300000', 123457],
    ['7', '300000', chunkRolls - 1],
    ['7', '300000', 299999],
    ['7', '131080', 8],
    ['1', '25', 29],
    ['9', '150000000', 149987653],
  ];
  for (const [seed, count, from] of cases) {
    const rows = Math.ceil(nativeRollCount([seed, count]) / 10) - Math.floor(from / 10);
    const expected = diceOf(nativeTail([seed, count], rows), from % 10);
    const { bytes } = await allRolls(rolls(seed, count, { from }));
    assert.deepEqual(bytes, expected, `${seed} ${count} from ${from}`);
  }
});

// The largest table's last rolls, from the middle of a row near its end, as the rows that
// rollTable gives from there (which its tests check against the native program).
test('the rolls from a far roll of the largest table', async () => {
  for (const from of [2147483640 - 1, 2147483000 + 3, 1999999995]) {
    const first = await rolls('9', '2147483647', { from }).next();
    let rows = '';
    for await (const part of rollTable('9', '2147483647', { from })) {
      rows += part;
      if (rows.length > 100000) break;
    }
    const expected = diceOf(rows, from % 10);
    const length = Math.min(first.value.length, expected.length);
    assert.equal(first.value.length, Math.min(2 * (2147483640 - from), 2 * chunkRolls), `${from}`);
    assert.deepEqual(first.value.subarray(0, length), expected.subarray(0, length), `from ${from}`);
  }
});

// Leaving a for-await early ends the rolls: the iterator is done, and gives nothing more. The
// chunks already given are the caller's, unchanged by rolls made after; rolls taken side by side
// do not mix.
test('an early break ends the rolls; chunks stay as they were given', async () => {
  const iterator = rolls('9', '2147483647');
  let kept;
  for await (const chunk of iterator) {
    kept = chunk;
    break;
  }
  assert.deepEqual(await iterator.next(), { done: true, value: undefined });
  const copy = kept.slice();
  const other = rolls('9', '2147483647');
  const again = (await other.next()).value;
  await other.next();
  assert.deepEqual(kept, copy);
  assert.deepEqual(again, copy);
  await other.return();
  assert.deepEqual(await other.next(), { done: true, value: undefined });

  const first = rolls('1', '300000');
  const second = rolls('2', '300000');
  const taken = [[], []];
  for (;;) {
    const [a, b] = await Promise.all([first.next(), second.next()]);
    if (a.done && b.done) break;
    if (!a.done) taken[0].push(a.value);
    if (!b.done) taken[1].push(b.value);
  }
  assert.deepEqual(new Uint8Array(Buffer.concat(taken[0])), (await allRolls(rolls('1', '300000'))).bytes);
  assert.deepEqual(new Uint8Array(Buffer.concat(taken[1])), (await allRolls(rolls('2', '300000'))).bytes);
});

// The shared module's rolls: the table's rounded count, the rolls it gives from `from`, and as
// many bytes pulled; none past the table's end.
test('openRolls gives the count of its rolls, and those rolls', async () => {
  const cases = [
    ['7', '2005', undefined, 2010, 2010],
    ['7', '2005', 0, 2010, 2010],
    ['7', '2005', 1003, 2010, 1007],
    ['7', '2005', 2009, 2010, 1],
    ['7', '2005', 2010, 2010, 0],
    ['7', '2005', 2 ** 40, 2010, 0],
    ['7', '0', 0, 0, 0],
  ];
  for (const [seed, count, from, rounded, given] of cases) {
    const opened = await openRolls(seed, count, { from });
    let bytes = 0;
    for (let chunk = opened.pull(); chunk !== null; chunk = opened.pull()) bytes += chunk.length;
    const what = `${seed} ${count} from ${from}`;
    assert.equal(opened.rolls, rounded, what);
    assert.equal(opened.count, given, what);
    assert.equal(bytes, 2 * given, what);
    assert.equal(opened.pull(), null, what);
  }
  await assert.rejects(openRolls('7', '20', { from: -1 }), RangeError);
});
