// How the page writes a p-value (the figure comes from the program's own code): without a browser.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pValueText } from '../sum-chart.js';

test('a p-value is written in three decimals, in two digits below 0.001, and in words at the ends', () => {
  const cases = [
    [0, 'less than 0.0001'],
    [7.74e-5, 'less than 0.0001'],
    [0.0001, '0.00010'],
    [0.000774, '0.00077'],
    [0.00099, '0.00099'],
    [0.001, '0.001'],
    [0.0432, '0.043'],
    [0.5, '0.500'],
    [0.999, '0.999'],
    [0.9995, 'more than 0.999'],
    [1, 'more than 0.999'],
  ];
  for (const [p, text] of cases) {
    assert.equal(pValueText(p), text, String(p));
  }
});
