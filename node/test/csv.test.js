import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openCsv } from '../lib/dice-table.js';
import { nativeCsv, needsNative } from './reference.js';

// The shared module's CSV of a table is the native table's rolls, over several parts for the
// largest here; after each part, the rolls written are the lines of rolls so far.
test('openCsv gives the rolls of the native table as CSV', { skip: needsNative }, async () => {
  for (const args of [
    ['1', '25'],
    ['12abc', '7xyz'],
    ['-1', '100001'],
  ]) {
    const csv = await openCsv(...args);
    const expected = nativeCsv(args);
    assert.equal(csv.rolls, expected.split('\n').length - 2, `${args}: the rounded count`);
    let text = '';
    let parts = 0;
    for (let part = csv.pull(); part !== null; part = csv.pull()) {
      text += Buffer.from(part).toString('latin1');
      parts++;
      assert.equal(csv.rollsWritten(), text.split('\n').length - 2, `${args}: rolls written, part ${parts}`);
    }
    assert.equal(text, expected, `${args}`);
    assert.equal(csv.pull(), null);
  }
});

test('openCsv gives nothing for a count of 0 or less', async () => {
  for (const rolls of ['0', '-3', 'abc']) {
    const csv = await openCsv('7', rolls);
    assert.equal(csv.rolls, 0, rolls);
    assert.equal(csv.pull(), null, rolls);
    assert.equal(csv.rollsWritten(), 0, rolls);
  }
});
