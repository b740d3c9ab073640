import assert from 'node:assert/strict';
import { test } from 'node:test';

import { addParts, instanceCount, openCheck, openCounts, openCsv, openRolls, openTable, slotsOpen } from '../lib/dice-table.js';
import { rollTable } from '../lib/index.js';
import { nativeCsv, nativeOutput, needsNative } from './reference.js';

// The opens of a thread share its one instance, a slot each: many open at once, taken in turns,
// each give their own bytes; past the slots, an open gets an instance of its own; a slot is
// freed at its open's end, however it ends.

// The dice of a table's text, two bytes a roll.
function diceOf(text) {
  const dice = [...text.matchAll(/([1-6])-([1-6])/g)];
  return Uint8Array.from(dice.flatMap(([, first, second]) => [Number(first), Number(second)]));
}

// How often each pair came in `dice` (two bytes a roll), as counts().pairs gives it.
function pairsOf(dice) {
  const pairs = new Array(36).fill(0);
  for (let at = 0; at < dice.length; at += 2) {
    pairs[(dice[at] - 1) * 6 + (dice[at + 1] - 1)]++;
  }
  return pairs;
}

// An open of each kind for a seed, each a step at a time: `step()` takes its next piece (copied
// out of the shared buffer at once) and returns false at its end; `result()` what it gave, and
// `expected()` what the native program gives for it. Several parts a table, so that turns mix.
const kinds = {
  table: async (seed) => {
    const table = await openTable(seed, '300000');
    let text = '';
    return {
      step: () => {
        const part = table.pull();
        text += part === null ? '' : new TextDecoder('latin1').decode(part);
        return part !== null;
      },
      result: () => text,
      expected: () => nativeOutput([seed, '300000']),
    };
  },
  rolls: async (seed) => {
    const opened = await openRolls(seed, '300000');
    const chunks = [];
    return {
      step: () => {
        const chunk = opened.pull();
        chunks.push(chunk?.slice() ?? new Uint8Array());
        return chunk !== null;
      },
      result: () => Buffer.concat(chunks),
      expected: () => Buffer.from(diceOf(nativeOutput([seed, '300000']))),
    };
  },
  csv: async (seed) => {
    const csv = await openCsv(seed, '100000');
    let text = '';
    return {
      step: () => {
        const part = csv.pull();
        text += part === null ? '' : new TextDecoder('latin1').decode(part);
        return part !== null;
      },
      result: () => text,
      expected: () => nativeCsv([seed, '100000']),
    };
  },
  counts: async (seed) => {
    const counting = await openCounts(seed, '300000');
    let pairs = null;
    return {
      step: () => {
        if (counting.step(70000) < counting.rolls) {
          return true;
        }
        pairs = counting.counts().pairs;
        counting.end();
        return false;
      },
      result: () => pairs,
      expected: () => pairsOf(diceOf(nativeOutput([seed, '300000']))),
    };
  },
  // A check fed the native table a piece at a time; with `seed` ending in 'x', one roll changed.
  check: async (seed) => {
    const check = await openCheck();
    const text = Buffer.from(nativeOutput([seed, '300000']), 'latin1');
    let at = 0;
    let status = null;
    return {
      step: () => {
        if (at < text.length) {
          check.feed(text.subarray(at, at + 100000));
          at += 100000;
          return true;
        }
        status = check.finish().status;
        return false;
      },
      result: () => status,
      expected: () => 0,
    };
  },
};

test('opens of every kind, open at once and taken in turns, each give their own bytes', { skip: needsNative }, async () => {
  const made = instanceCount();
  // More opens than slots: 4 of each kind, seeds of their own.
  const names = Object.keys(kinds);
  const opens = [];
  for (let copy = 0; copy < 4; copy++) {
    for (const name of names) {
      const seed = String(opens.length * 7919 + 3);
      opens.push({ name, seed, open: await kinds[name](seed) });
    }
  }
  assert.ok(opens.length > 16);
  assert.equal(await slotsOpen(), 16, 'slots taken while more opens than slots are open');
  // One instance for the shared one where it was not made yet, and one for each open past its
  // slots.
  assert.equal(instanceCount() - made, opens.length - 16 + (made === 0 ? 1 : 0), 'instances made');
  // Turns enough for the longest (a table of 300,000 rolls, 13 parts), so that one that never
  // ends fails rather than runs on.
  let going = opens;
  for (let turn = 0; going.length > 0 && turn < 100; turn++) {
    going = going.filter(({ open }) => open.step());
  }
  assert.deepEqual(going.map(({ name }) => name), [], 'opens still going');
  for (const { name, seed, open } of opens) {
    assert.deepEqual(open.result(), open.expected(), `${name} of seed ${seed}`);
  }
  assert.equal(await slotsOpen(), 0, 'slots still taken once every open ended');
});

// Each way an open ends frees its slot: many more opens than slots, one after another, make no
// instance.
test('a slot is freed at its open\'s end, however it ends', async () => {
  const ends = {
    'the last pull of a table': async () => {
      const table = await openTable('5', '30');
      while (table.pull() !== null);
    },
    'the last pull of the rolls': async () => {
      const opened = await openRolls('5', '30');
      while (opened.pull() !== null);
    },
    'the last pull of a CSV': async () => {
      const csv = await openCsv('5', '30');
      while (csv.pull() !== null);
    },
    'a check\'s finish': async () => (await openCheck()).finish(),
    'end() before the end': async () => {
      const table = await openTable('5', '300000');
      table.pull();
      table.end();
    },
    'an iterator\'s return()': async () => {
      const parts = rollTable('5', '300000');
      await parts.next();
      await parts.return();
    },
  };
  await slotsOpen();
  const made = instanceCount();
  for (const [way, end] of Object.entries(ends)) {
    for (let open = 0; open < 20; open++) {
      await end();
      assert.equal(await slotsOpen(), 0, `slots taken after ${way}`);
    }
  }
  assert.equal(instanceCount(), made, 'instances made for opens one after another');
});

// An open that has ended acts on its slot no more, which another open may have taken.
test('an open that ended leaves its slot to the next', async () => {
  const first = await openTable('1', '300000');
  first.end();
  const second = await openTable('2', '300000');
  assert.equal(first.pull(), null);
  const text = new TextDecoder('latin1').decode(second.pull());
  assert.ok(text.startsWith('RNG Seed = 2\n'), text.slice(0, 40));
  second.end();
  const counting = await openCounts('1', '30');
  counting.end();
  assert.throws(() => counting.step(1), /ended/);
});

// What a slot keeps from its last open is no part of the next: sums of parts made one after
// another in the same slot each add their own parts alone.
test('a sum of parts in a slot used before adds its own parts alone', async () => {
  const counting = await openCounts('3', '300');
  counting.step(300);
  const { pairs } = counting.counts();
  counting.end();
  for (const parts of [[pairs], [pairs, pairs], [pairs], []]) {
    const sum = await addParts(parts);
    assert.deepEqual(sum.pairs, pairs.map((count) => count * parts.length), `${parts.length} parts`);
    assert.equal(sum.rolls, 300 * parts.length);
  }
});
