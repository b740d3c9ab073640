// The sizes the page shows, at each unit's edges.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bytesText } from '../bytes-text.js';

test('sizes are shown in the unit that their rounded value fits', () => {
  const cases = [
    [0, '0 bytes'],
    [999, '999 bytes'],
    [1000, '1.00 kB'],
    [9994, '9.99 kB'],
    [9999, '10.0 kB'],
    [999949, '999.9 kB'],
    [999978, '1.00 MB'],
    [618889041, '618.9 MB'],
    [13_600_000_000, '13.6 GB'],
    [999_999_999_999, '1.00 TB'],
  ];
  for (const [bytes, text] of cases) {
    assert.equal(bytesText(bytes), text, `${bytes} bytes`);
  }
});
