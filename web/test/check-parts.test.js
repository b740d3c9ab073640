// The check of a text in parts, as the page's check panel runs it on its workers (dice-table.js's
// planCheck, openCheckPart and addCheckParts), here in Node on the assembled page's module: for
// the native program's text in each layout the check reads, each part after the first starts at
// the start of its first row's line, and the parts, each checked on its own and added up, give
// the verdict of one check of the whole text, for a match, a die changed and a file cut short. A
// source that is not the program's text with its header, or is the dialogue's saved output, is
// planned as one part.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/check-parts.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
const version = readdirSync(root).find((entry) => /^[0-9a-f]{16}$/.test(entry));
const { addCheckParts, openCheck, openCheckPart, openCsv, planCheck } = await import(
  pathToFileURL(join(root, version, 'dice-table.js')).href
);

const seed = '7';
const rolls = 1_000_000;
const printed = execFileSync(native, [seed, String(rolls)], { encoding: 'latin1', maxBuffer: 1 << 30 });
const dialogue = execFileSync(native, [], { input: `${seed}\n${rolls}\n\n`, encoding: 'latin1', maxBuffer: 1 << 30 });
const chunk = 65536;

// Feeds `bytes` to `check` a chunk at a time, until it takes no more.
// Feeds `bytes` to `check` a chunk at a time, until it takes no more: openCheck()'s feed() says
// whether it does, openCheckPart()'s how many bytes it took.
function feedAll(check, bytes) {
  for (let at = 0; at < bytes.length; at += chunk) {
    const piece = bytes.subarray(at, at + chunk);
    const took = check.feed(piece);
    if (took === false || (took !== true && took < piece.length)) {
      break;
    }
  }
}

// The text with roll `roll`'s second die changed (labels of 1,000 and up have no blank before).
function dieChanged(text, roll) {
  const row = text.indexOf(`\n${roll - (roll % 10)}:`) + 1;
  const at = text.indexOf(':', row) + 1 + (roll % 10) * 5 + 4;
  return text.slice(0, at) + String((Number(text[at]) % 6) + 1) + text.slice(at + 1);
}

const layouts = [
  ['as printed', printed],
  ['CR LF', printed.replaceAll('\n', '\r\n')],
  ['trailing blanks removed', printed.replaceAll(' \n', '\n').replaceAll(' \n', '\n')],
  ['CR LF, trailing blanks removed', printed.replace(/ +\n/g, '\r\n')],
];
const changes = [
  ['every roll', (text) => text],
  ['a die changed in the last part', (text) => dieChanged(text, 876_543)],
  ['a die changed in the first part', (text) => dieChanged(text, 12_345)],
  ['cut short in a row', (text) => text.slice(0, Math.floor(text.length * 0.8) + 17)],
];

test('a text checked in parts, each from its first row, gives the verdict of one check', async () => {
  for (const [layout, text] of layouts) {
    for (const [change, make] of changes) {
      const key = `${layout}, ${change}`;
      const bytes = Buffer.from(make(text), 'latin1');
      const whole = await openCheck('');
      feedAll(whole, bytes);
      const expected = whole.finish();
      const plan = await planCheck(bytes.subarray(0, chunk), bytes.length, 4, '');
      assert.equal(plan.parts.length, 4, key);
      assert.deepEqual([plan.seed, plan.rolls], [seed, String(rolls)], key);
      const records = [];
      for (const [i, part] of plan.parts.entries()) {
        if (i > 0) {
          const line = bytes.subarray(part.begin, part.begin + 20).toString('latin1');
          assert.equal(bytes[part.begin - 1], 0x0a, `${key}: part ${i} starts after a line's end`);
          assert.ok(line.startsWith(`${part.from}:`), `${key}: part ${i} starts at roll ${part.from}'s row: ${line}`);
          assert.equal(part.from, plan.parts[i - 1].to, `${key}: part ${i} starts where the one before ends`);
        }
        const check = await openCheckPart(i === 0 ? '' : plan.seed, i === 0 ? '' : plan.rolls, part);
        feedAll(check, bytes.subarray(part.begin));
        const result = check.finish();
        if (i + 1 < plan.parts.length) {
          // The rows of a part but the last are whole: it ends where the next starts.
          assert.equal(result.fault, null, `${key}: part ${i}`);
          assert.equal(result.notARow, null, `${key}: part ${i}`);
        }
        records.push(result.record);
      }
      assert.equal(plan.parts.at(-1).to, 0, `${key}: the last part reads to the table's end`);
      const sum = await addCheckParts(records);
      assert.equal(sum.verdict, expected.verdict, key);
      assert.equal(sum.status, expected.status, key);
    }
  }
});

test('a source that is not the text with its header, or holds too few rows, is one part', async () => {
  const csvParts = [];
  const csv = await openCsv(seed, '1000');
  for (let part = csv.pull(); part !== null; part = csv.pull()) {
    csvParts.push(Buffer.from(part));
  }
  const lines = printed.split('\n');
  const sources = [
    ['the CSV, with the seed', Buffer.concat(csvParts), seed],
    ['rows alone, with the seed', Buffer.from(lines.slice(2, 5000).join('\n'), 'latin1'), seed],
    ["the dialogue's saved output (its closing line is known to the first part alone)", Buffer.from(dialogue, 'latin1'), ''],
    ['a header and one row', Buffer.from(lines.slice(0, 3).join('\n') + '\n', 'latin1'), ''],
    ['no table', Buffer.from('not a table\n'), ''],
    ['nothing', Buffer.alloc(0), ''],
  ];
  for (const [key, bytes, given] of sources) {
    const plan = await planCheck(bytes.subarray(0, chunk), bytes.length, 4, given);
    assert.deepEqual(plan.parts, [{ kind: 'first', from: 0, to: 0, begin: 0 }], key);
  }
});
