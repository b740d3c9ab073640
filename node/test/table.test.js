import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { rollCounts, rollTable, rollTableSize, rollTableStream } from '../lib/index.js';
import { nativeOutput, needsNative } from './reference.js';

// The bytes that the seed's and the count's texts may take together: the module's buffer.
const capacity = 262144;

async function wholeTable(seed, rollCount) {
  let text = '';
  for await (const part of rollTable(seed, rollCount)) {
    text += part;
  }
  return text;
}

test('the published rows for seed 1, and the header', async () => {
  const text = await wholeTable('1', '25');
  assert.equal(
    text.split('\n').slice(0, 4).join('\n'),
    'RNG Seed = 1\nNumber of rolls = 30\n' +
      '   0:  2-6  1-3  2-2  6-6  6-1  3-4  5-6  2-1  1-4  3-5  \n' +
      '  10:  1-4  3-5  4-1  5-3  6-5  3-3  4-4  2-4  6-1  3-3  ',
  );
});

// The seed and the count as the program reads its arguments: numbers as text, wrapping, letters
// after the digits, white space and signs; and tables many parts long.
test('the same table as the native program', { skip: needsNative }, async () => {
  const cases = [
    ['1', '25'],
    ['-1', '10'],
    ['4294967296', '10'],
    ['12abc', '7xyz'],
    [' +5', '\t11'],
    ['', '3'],
    ['3', '100001'],
    ['7', '200000'],
    [5489, 10],
    [4294967295n, 20],
  ];
  for (const [seed, rollCount] of cases) {
    const expected = nativeOutput([String(seed), String(rollCount)]);
    assert.equal(await wholeTable(seed, rollCount), expected, `${seed} ${rollCount}`);
    assert.equal(await rollTableSize(seed, rollCount), expected.length, `${seed} ${rollCount}`);
  }
});

test('no table where the count is 0 or less, or unreadable', async () => {
  for (const rollCount of ['0', '-3', '2147483648', 'abc', '', 0]) {
    assert.equal(await wholeTable('5', rollCount), '', rollCount);
    assert.equal(await rollTableSize('5', rollCount), 0, rollCount);
  }
});

// A part at a time, none larger than the module's buffer: a table that would be 13 GB gives its
// first parts at once, and ends when the caller stops.
test('the table comes in parts of at most 256 KiB', async () => {
  const parts = [];
  for await (const part of rollTable('9', '2147483647')) {
    parts.push(part);
    if (parts.length === 3) {
      break;
    }
  }
  assert.equal(parts.length, 3);
  for (const part of parts) {
    assert.ok(part.length > 0 && part.length <= 262144, `a part of ${part.length}`);
  }
  assert.ok(parts[0].startsWith('RNG Seed = 9\nNumber of rolls = 2147483640\n   0:  '));
  assert.ok(!parts[1].includes('RNG'));
});

// Each table has its own generator: two taken in turns are each the table alone.
test('tables taken side by side do not mix', async () => {
  const first = rollTable('1', '300000');
  const second = rollTable('2', '300000');
  let a = '';
  let b = '';
  for (;;) {
    const [x, y] = await Promise.all([first.next(), second.next()]);
    if (x.done && y.done) {
      break;
    }
    a += x.value ?? '';
    b += y.value ?? '';
  }
  assert.equal(a, await wholeTable('1', '300000'));
  assert.equal(b, await wholeTable('2', '300000'));
  assert.notEqual(a, b);
});

test('the stream gives the same bytes', async () => {
  const chunks = [];
  for await (const chunk of rollTableStream('7', '200000')) {
    assert.ok(Buffer.isBuffer(chunk));
    chunks.push(chunk);
  }
  assert.equal(Buffer.concat(chunks).toString('latin1'), await wholeTable('7', '200000'));
});

// Safe integers at both ends, negative ones too, are read as their digits; bigints as their
// digits, as the program reads them (10**30 wraps as it does in the program).
test('safe integers and bigints are read as their digits', async () => {
  const cases = [
    [Number.MAX_SAFE_INTEGER, 5, '9007199254740991', '5'],
    [-Number.MAX_SAFE_INTEGER, 5, '-9007199254740991', '5'],
    [-0, 5, '0', '5'],
    [1, 10n ** 30n, '1', '1000000000000000000000000000000'],
    [-7n, 3n, '-7', '3'],
  ];
  for (const [seed, rollCount, seedText, countText] of cases) {
    assert.equal(
      await rollTableSize(seed, rollCount),
      await rollTableSize(seedText, countText),
      `${seed} ${rollCount}`,
    );
  }
  assert.equal(await wholeTable(-5, 12n), await wholeTable('-5', '12'));
});

// Texts that fill the buffer to its last byte are read; one byte more is refused.
test('texts that fill the buffer exactly are read', async () => {
  const count = '25'.padStart(capacity - 1, '0');
  assert.equal(await wholeTable('1', count), await wholeTable('1', '25'));
  assert.equal(await rollTableSize('1', count), (await wholeTable('1', '25')).length);
  const seed = '7'.padStart(capacity - 2, '0');
  assert.equal(await wholeTable(seed, '10'), await wholeTable('7', '10'));
  assert.throws(() => rollTable('1', `0${count}`), RangeError);
});

// The package is an ES module that waits for the table's module at its top level: CommonJS's
// require cannot load it (Node refuses every ES module there before 20.19, and one that waits
// after), and its import() gives the table. Run in the package's folder, which names itself.
test('from CommonJS, the package is imported, not required', async () => {
  const program = `
    try {
      require('dice-table');
      console.log('required');
    } catch (error) {
      console.log(error.code);
    }
    import('dice-table').then(async ({ rollTable }) => {
      for await (const part of rollTable('1', '25')) process.stdout.write(part);
    });`;
  const run = spawnSync(process.execPath, ['--input-type=commonjs', '-e', program], {
    cwd: fileURLToPath(new URL('..', import.meta.url)),
    encoding: 'latin1',
  });
  assert.equal(run.stderr, '');
  assert.equal(run.status, 0);
  const [code, ...table] = run.stdout.split(/(?<=\n)/);
  assert.match(code, /^ERR_REQUIRE_(ESM|ASYNC_MODULE)\n$/);
  assert.equal(table.join(''), await wholeTable('1', '25'));
});
