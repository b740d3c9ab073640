// How "Go to roll" and the address's `at` read a roll index, and where the view then opens: the
// reading alone, without a browser, through the module of the page in DICE_WEB_ROOT (as
// scripts/web_page.sh assembles it) as the page's worker reads it, and the page's words for it.
//
//   DICE_WEB_ROOT=build-web node --test web/test/roll-index.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { rollIndexReading, rollPlace } from '../table-address.js';

// The page's own copy of the table's module, in its version folder.
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
const [version] = readdirSync(root).filter((name) => /^[0-9a-f]{16}$/.test(name));
const { tableTexts } = await import(pathToFileURL(`${root}/${version}/dice-table.js`).href);
const texts = await tableTexts();

// [text, the roll it names (a bigint), or the start of the sentence that refuses it]
const readings = [
  ['0', 0n],
  ['500', 500n],
  ['007', 7n],
  ['2000000000', 2000000000n],
  // Blanks around, the program's white space.
  ['  12 ', 12n],
  ['\t12\n', 12n],
  ['\r\n5\v\f', 5n],
  // The page's own group separators, in the right places, and blanks in their place.
  ['2,000,000,000', 2000000000n],
  ['1,000', 1000n],
  ['999', 999n],
  [' 12,345 ', 12345n],
  ['2 000 000 000', 2000000000n],
  // Huge: read exactly, past every table.
  ['99999999999999999999', 99999999999999999999n],
  ['9,007,199,254,740,993', 9007199254740993n],
  // Empty.
  ['', /^Type a roll's index/],
  ['   ', /^Type a roll's index/],
  // Signs.
  ['+500', /has no sign/],
  ['-5', /has no sign/],
  [' +0', /has no sign/],
  ['+2,000', /has no sign/],
  // Group separators in the wrong places, or mixed.
  ['1,0000', /^Commas or blanks go between groups of three/],
  ['10,00', /^Commas or blanks go between groups of three/],
  ['1234,567', /^Commas or blanks go between groups of three/],
  [',500', /^Commas or blanks go between groups of three/],
  ['500,', /^Commas or blanks go between groups of three/],
  ['1,,000', /^Commas or blanks go between groups of three/],
  ['2,000 000', /^Commas or blanks go between groups of three/],
  ['2  000', /^Commas or blanks go between groups of three/],
  ['12 34', /^Commas or blanks go between groups of three/],
  // Trailing letters and anything else that is not digits.
  ['12abc', /^Not a roll's index/],
  ['abc', /^Not a roll's index/],
  ['1e3', /^Not a roll's index/],
  ['1.5', /^Not a roll's index/],
  ['0x10', /^Not a roll's index/],
  ['1_000', /^Not a roll's index/],
  ['1.000', /^Not a roll's index/],
  ['\u00a012', /^Not a roll's index/],
  ['\uff11\uff12', /^Not a roll's index/],
];

test('a roll index is digits alone or in groups of three, with blanks around, and nothing else', () => {
  for (const [text, expected] of readings) {
    const answer = texts.readRollIndex(text);
    const read = rollIndexReading(answer);
    if (typeof expected === 'bigint') {
      assert.deepEqual(read, { roll: expected }, JSON.stringify(text));
      // The number no further than 2^64, past every table's end.
      assert.equal(answer.roll, Math.min(Number(expected), 2 ** 64), JSON.stringify(text));
    } else {
      assert.equal(read.roll, undefined, JSON.stringify(text));
      assert.match(read.error, expected, JSON.stringify(text));
    }
  }
});

test('a roll opens the row that holds it, and one past the end opens the last row', () => {
  // [roll, the table's rounded number of rolls, {row, past}]
  const places = [
    [0n, 10, { row: 0, past: false }],
    [9n, 10, { row: 0, past: false }],
    [10n, 10, { row: 0, past: true }],
    [29n, 30, { row: 2, past: false }],
    [30n, 30, { row: 2, past: true }],
    [5000n, 30, { row: 2, past: true }],
    [2000000000n, 2147483640, { row: 200000000, past: false }],
    [2147483639n, 2147483640, { row: 214748363, past: false }],
    [2147483640n, 2147483640, { row: 214748363, past: true }],
    [99999999999999999999n, 2147483640, { row: 214748363, past: true }],
  ];
  for (const [roll, rolls, place] of places) {
    assert.deepEqual(rollPlace(roll, rolls), place, `roll ${roll} of ${rolls}`);
  }
});
