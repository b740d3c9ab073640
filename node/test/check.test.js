import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Readable } from 'node:stream';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { slotsOpen } from '../lib/dice-table.js';
import { checkTable } from '../lib/index.js';
import { nativeCsv, nativeOutput, needsNative } from './reference.js';

const command = fileURLToPath(new URL('../bin/dice-check.js', import.meta.url));
const folder = mkdtempSync(join(tmpdir(), 'dice-check-'));
after(() => rmSync(folder, { recursive: true }));

// The table every case starts from: the native program's, of seed 7 and 100,010 rolls (10,001 rows
// on lines 3 to 10,003), and its rows as lines.
const args = ['7', '100010'];
const text = needsNative ? '' : nativeOutput(args);
const lines = text.split('\n');
// The line (from 0) of the row of roll `roll`, a multiple of ten.
const rowLine = (roll) => 2 + roll / 10;
// The pairs of a row's line, as [first, second].
const pairsOf = (line) => [...line.matchAll(/([1-6])-([1-6])/g)].map((m) => [Number(m[1]), Number(m[2])]);
// The lines with `change` made to a copy of them, joined again.
function edited(change) {
  const copy = [...lines];
  change(copy);
  return copy.join('\n');
}

// A die changed: roll 4,213's second die, in its row (line 424, counted from 1).
function changedDie() {
  const line = rowLine(4210);
  const [first, second] = pairsOf(lines[line])[3];
  const other = (second % 6) + 1;
  let index = 0;
  const bytes = edited((copy) => {
    copy[line] = copy[line].replace(/[1-6]-[1-6]/g, (pair) => (index++ === 3 ? `${first}-${other}` : pair));
  });
  return {
    bytes,
    expect: {
      status: 1,
      rollsDiffering: 1,
      rollsMatchingBefore: 4213,
      difference: { roll: 4213, line: line + 1, file: { first, second: other, sum: 0 }, table: { first, second } },
    },
  };
}

// A CSV line's sum made wrong: roll 57's.
function wrongSum() {
  const csv = nativeCsv(args).split('\r\n');
  const [roll, first, second, sum] = csv[58].split(',').map(Number);
  csv[58] = [roll, first, second, sum === 12 ? 11 : sum + 1].join(',');
  return {
    bytes: csv.join('\r\n'),
    seed: 7,
    expect: {
      status: 1,
      kind: 'csv',
      rollsDiffering: 1,
      difference: { roll: 57, line: 59, file: { first, second, sum: csv[58].split(',').map(Number)[3] },
        table: { first, second } },
    },
  };
}

// Seed 7's rows under a header of seed 8: each roll differs where seed 8's table has another pair
// (from the native program's table of seed 8).
function otherSeed() {
  const pairs = (table) => table.split('\n').slice(2, -1).flatMap(pairsOf);
  const own = pairs(text);
  const eight = pairs(nativeOutput(['8', args[1]]));
  const differing = own.map((pair, roll) => (pair.join() === eight[roll].join() ? -1 : roll)).filter((roll) => roll >= 0);
  const roll = differing[0];
  return {
    bytes: text.replace('RNG Seed = 7\n', 'RNG Seed = 8\n'),
    expect: {
      status: 1,
      seed: 8,
      rollsDiffering: differing.length,
      rollsMatchingBefore: roll,
      difference: { roll, file: { first: own[roll][0], second: own[roll][1] }, table: { first: eight[roll][0], second: eight[roll][1] } },
    },
  };
}

// Bytes that are no table, the same each run.
function randomBytes(length) {
  const bytes = new Uint8Array(length);
  let state = 12345;
  for (let i = 0; i < length; i++) {
    state = (state * 1103515245 + 12345) % 2 ** 31;
    bytes[i] = state >> 23;
  }
  return bytes;
}

const layoutOf = (found) => ({
  crlf: false, lf: false, blanksRemoved: false, dialogue: false, blankLines: false, noLastLineEnd: false, ...found,
});
const matching = (kind, layout = {}) => ({ status: 0, matches: true, kind, rollsDiffering: 0, difference: null,
  fault: null, notARow: null, cutShort: false, layout: layoutOf(layout) });

// Each kind of source that matches, and each difference, with what the result must hold.
const cases = needsNative ? [] : [
  { name: 'the text', bytes: text, expect: { ...matching('text'), seed: 7, rolls: 100010, rollsChecked: 100010 } },
  { name: 'CR LF', bytes: text.replaceAll('\n', '\r\n'), expect: matching('text', { crlf: true }) },
  { name: 'trailing blanks removed', bytes: text.replace(/ +\n/g, '\n'), expect: matching('text', { blanksRemoved: true }) },
  { name: "a dialogue run's output", bytes: nativeOutput([], '7\n100010\n\n'), expect: matching('text', { dialogue: true }) },
  { name: 'the CSV, with the seed given', bytes: nativeCsv(args), seed: '7', expect: { ...matching('csv'), seed: 7, rollsChecked: 100010 } },
  {
    name: 'rows alone from a middle row, with the seed given',
    bytes: lines.slice(rowLine(50000)).join('\n'),
    seed: 7n,
    expect: { ...matching('rows'), firstRoll: 50000, lastRoll: 100009, rollsChecked: 50010 },
  },
  { name: 'a die changed', ...changedDie() },
  {
    name: 'a row missing',
    bytes: edited((copy) => copy.splice(rowLine(4210), 1)),
    expect: { status: 1, fault: { kind: 'missing', line: rowLine(4210) + 1, roll: 4220, other: 4210, count: 1 } },
  },
  {
    name: 'a row doubled',
    bytes: edited((copy) => copy.splice(rowLine(4210), 0, copy[rowLine(4210)])),
    expect: { status: 1, fault: { kind: 'doubled', line: rowLine(4210) + 2, roll: 4210, other: 4210, count: 1 } },
  },
  {
    // Row 4,220 where 4,210 comes next is rolls missing; 4,210 after it is then out of order.
    name: 'rows out of order',
    bytes: edited((copy) => copy.splice(rowLine(4210), 2, copy[rowLine(4220)], copy[rowLine(4210)])),
    expect: { status: 1, fault: { kind: 'missing', line: rowLine(4210) + 1, roll: 4220, other: 4210, count: 2 } },
  },
  {
    // Rows alone start at their first row's label: the next one is out of order there.
    name: 'rows alone out of order',
    bytes: [lines[rowLine(4220)], lines[rowLine(4210)], ...lines.slice(rowLine(4230))].join('\n'),
    seed: 7,
    expect: { status: 1, kind: 'rows', fault: { kind: 'outOfOrder', line: 2, roll: 4210, other: 4220, count: 1 } },
  },
  {
    name: 'the file cut short',
    bytes: lines.slice(0, rowLine(99980) + 1).join('\n') + '\n',
    expect: { status: 1, matches: false, cutShort: true, lastRoll: 99989, rollsDiffering: 0, rolls: 100010 },
  },
  { name: 'a header of another seed', ...otherSeed() },
  { name: 'random bytes', bytes: randomBytes(5000), expect: { status: 2, matches: false, kind: 'none', notARow: { line: 1 } } },
  { name: 'an empty file', bytes: '', expect: { status: 2, kind: 'none', notARow: { reason: 'empty', line: 1 } } },
  { name: 'a CSV whose sum is wrong', ...wrongSum() },
  { name: 'rows without the seed', bytes: lines.slice(rowLine(50000)).join('\n'), expect: { status: 2, seedNeeded: true } },
];

// Whether `actual` holds each field of `expected` (nested objects field by field).
function assertHolds(actual, expected, what) {
  for (const [key, value] of Object.entries(expected)) {
    if (value !== null && typeof value === 'object') {
      assert.ok(actual[key] !== null && typeof actual[key] === 'object', `${what}: ${key} is ${actual[key]}`);
      assertHolds(actual[key], value, `${what}: ${key}`);
    } else {
      assert.equal(actual[key], value, `${what}: ${key}`);
    }
  }
}

// `bytes` in chunks of `size` (the last one shorter).
function* chunked(bytes, size) {
  for (let at = 0; at < bytes.length; at += size) {
    yield bytes.subarray(at, at + size);
  }
}

// The ways a source is given: its file's path, a readable stream and async iterables, in chunks of
// odd sizes (Buffers, Uint8Arrays, and views of another type).
const ways = [
  ['a path', (bytes, file) => file],
  ['a stream of 4,099 bytes a chunk', (bytes) => Readable.from(chunked(Buffer.from(bytes), 4099))],
  ['an async iterable of 7 bytes a chunk', (bytes) => (async function* () { yield* chunked(bytes, 7); })()],
  ['an async iterable of one chunk, larger than the module takes at a time', (bytes) => (async function* () { yield bytes; })()],
  [
    'an async iterable of 65,537 bytes a chunk, as DataViews',
    (bytes) => (async function* () {
      for (const chunk of chunked(bytes, 65537)) yield new DataView(chunk.buffer, chunk.byteOffset, chunk.length);
    })(),
  ],
];

const bytesOf = (bytes) => (typeof bytes === 'string' ? Buffer.from(bytes, 'latin1') : bytes);
const files = new Map();
function fileOf(name, bytes) {
  if (!files.has(name)) {
    const file = join(folder, `${files.size}.txt`);
    writeFileSync(file, bytesOf(bytes));
    files.set(name, file);
  }
  return files.get(name);
}

test('checks each kind of table and finds each difference, from a path, a stream and an async iterable',
  { skip: needsNative }, async () => {
    for (const { name, bytes, seed, expect } of cases) {
      const file = fileOf(name, bytes);
      let first;
      for (const [way, source] of ways) {
        const result = await checkTable(source(bytesOf(bytes), file), { seed });
        assertHolds(result, expect, `${name}, from ${way}`);
        assert.equal(result.matches, result.status === 0, `${name}, from ${way}: matches`);
        // The verdict's sentences, whole: the module's words, read out to their last byte.
        assert.match(result.verdict, /^[A-Z][^]*\.$/, `${name}, from ${way}: the verdict`);
        // The chunks change nothing of what is found.
        first ??= result;
        assert.deepEqual(result, first, `${name}, from ${way}, against ${ways[0][0]}`);
      }
    }
  });

// The check reads no further than it takes: a source that is no table ends it at its first line,
// and an endless one is let go there.
test('stops reading a source that is no table', async () => {
  let returned = false;
  const endless = {
    async *[Symbol.asyncIterator]() {
      try {
        for (;;) yield randomBytes(4096);
      } finally {
        returned = true;
      }
    },
  };
  const result = await checkTable(endless);
  assert.equal(result.status, 2);
  assert.ok(result.notARow);
  assert.ok(returned);
});

// Every check is made in the thread's one instance (made by the import), in a slot freed at its
// end, also where its source cannot be read.
test('makes no instance for a check, and frees its slot', async () => {
  const instantiate = WebAssembly.instantiate;
  let made = 0;
  WebAssembly.instantiate = (...args) => {
    made++;
    return Reflect.apply(instantiate, WebAssembly, args);
  };
  try {
    await assert.rejects(checkTable(join(folder, 'no such file')), { code: 'ENOENT' });
    assert.equal(await slotsOpen(), 0);
    const failing = (async function* () {
      yield Buffer.from('RNG Seed = 7\n');
      throw new Error('the source failed');
    })();
    await assert.rejects(checkTable(failing), /the source failed/);
    assert.equal(await slotsOpen(), 0);
    await checkTable(Readable.from([Buffer.from('RNG Seed = 7\n')]));
    assert.equal(await slotsOpen(), 0);
    assert.equal(made, 0);
  } finally {
    WebAssembly.instantiate = instantiate;
  }
});

test('rejects a source it cannot read and arguments it does not take', async () => {
  const cases = [
    [[join(folder, 'no such file')], { code: 'ENOENT' }],
    [[folder], { code: 'EISDIR' }],
    [[42], TypeError],
    [[(async function* () { yield 'text'; })()], TypeError],
    [['x', 7], TypeError],
    [['x', { from: 3 }], TypeError],
    [['x', { seed: true }], TypeError],
    [['x', { seed: -1 }], RangeError],
    [['x', { seed: 2 ** 32 }], RangeError],
    [['x', { seed: 2n ** 32n }], RangeError],
    [['x', { seed: '7abc' }], RangeError],
    [['x', { seed: 1.5 }], RangeError],
  ];
  for (const [call, error] of cases) {
    await assert.rejects(checkTable(...call), error, JSON.stringify(call, (key, value) =>
      (typeof value === 'bigint' ? `${value}n` : value)));
  }
  // The smallest and the largest seed are taken, as text, a number and a bigint alike.
  for (const [seed, value] of [['0', 0], [0, 0], [0n, 0], ['4294967295', 4294967295], [4294967295, 4294967295],
    [4294967295n, 4294967295], [' 4294967295\n', 4294967295]]) {
    const row = `   0:${'  1-1'.repeat(10)}\n`;
    assert.equal((await checkTable(Readable.from([Buffer.from(row)]), { seed })).seed, value, String(seed));
  }
});

// The command prints the verdict checkTable gives and exits with its status; a file it cannot read
// is a message on standard error and status 2.
test('dice-check prints the verdict and exits 0, 1 or 2', { skip: needsNative }, async () => {
  const runs = [
    ['the text', []],
    ['rows alone from a middle row, with the seed given', ['7']],
    ['a die changed', []],
    ['the file cut short', []],
    ['random bytes', []],
    ['an empty file', []],
    ['rows without the seed', []],
  ];
  const statuses = new Set();
  for (const [name, extra] of runs) {
    const { bytes, seed } = cases.find((each) => each.name === name);
    const file = fileOf(name, bytes);
    const result = await checkTable(file, { seed: extra[0] ?? seed });
    const run = spawnSync(process.execPath, [command, file, ...extra], { encoding: 'utf8' });
    assert.equal(run.stdout, `${result.verdict}\n`, name);
    assert.equal(run.stderr, '', name);
    assert.equal(run.status, result.status, name);
    statuses.add(run.status);
  }
  assert.deepEqual([...statuses].sort(), [0, 1, 2]);
  // Standard input, as "-".
  const piped = spawnSync(process.execPath, [command, '-'], { input: text, encoding: 'utf8' });
  assert.equal(piped.status, 0, piped.stderr);
  for (const [extra, message] of [
    [[join(folder, 'no such file')], /^dice-check: cannot read .*no such file.*ENOENT/],
    [[], /^usage: dice-check FILE \[SEED\]\n$/],
    [['a', '7', 'b'], /^usage: dice-check FILE \[SEED\]\n$/],
    [[fileOf('the text', text), 'seven'], /^dice-check: seed is seven/],
  ]) {
    const run = spawnSync(process.execPath, [command, ...extra], { encoding: 'utf8' });
    assert.match(run.stderr, message, JSON.stringify(extra));
    assert.equal(run.stdout, '', JSON.stringify(extra));
    assert.equal(run.status, 2, JSON.stringify(extra));
  }
});
