// The roll table for JavaScript programs, made by the program's own code: dice_table.wasm, the
// table's functions (exports/table_export.h) built for WebAssembly, through dice-table.js, the
// module the web page uses too (the package ships a copy of it). The seed and the number of rolls
// are given as text, read as the program reads its two arguments; the table comes a part (at most
// 256 KiB) at a time, so any count takes the same memory. Each table gets a module instance of its
// own, so tables taken side by side do not mix. Every function checks its arguments when it is
// called and throws there.

import { setImmediate } from 'node:timers/promises';
import { Readable } from 'node:stream';
import { openCounts, openTable, tableTexts } from './dice-table.js';

// An instance kept for the checks made at each call: whether the texts fit, and the table's
// number of rolls.
const texts = await tableTexts();

// Rolls counted between two turns of the event loop, so that a long count lets other work run.
const countStep = 1 << 22;

// The text of an argument: a string as it is; a number that is a safe integer as its digits (any
// other number is a RangeError: a float or a huge number would be read from how JavaScript writes
// it, 1e21 as 1, 2.5 as 2); a bigint as its digits, which the program reads as it reads any.
function argumentText(value, name) {
  if (typeof value === 'string') {
    return value;
  }
  if (typeof value === 'bigint') {
    return value.toString();
  }
  if (typeof value === 'number') {
    if (!Number.isSafeInteger(value)) {
      throw new RangeError(
        `${name} is ${value}, which is not a safe integer: pass a whole number of at most ` +
          `${Number.MAX_SAFE_INTEGER} in size, or the digits as a string or a bigint`,
      );
    }
    return String(value);
  }
  throw new TypeError(`${name} must be a string, a number or a bigint`);
}

// The texts of `seed` and `rollCount`, checked; and the table's rounded number of rolls.
function checkedTexts(seed, rollCount) {
  const seedText = argumentText(seed, 'seed');
  const countText = argumentText(rollCount, 'rollCount');
  return { seedText, countText, rolls: texts.rollCount(seedText, countText) };
}

// The size in bytes (and characters) of the table for `seed` and `rollCount`: 0 where the count
// is 0 or less, for which the program prints nothing.
export function rollTableSize(seed, rollCount) {
  const { seedText, countText } = checkedTexts(seed, rollCount);
  return openTable(seedText, countText).then((table) => table.size);
}

// The parts of an open table, as strings.
async function* tableParts(opened) {
  const { pull } = await opened;
  const decoder = new TextDecoder('latin1');
  for (let part = pull(); part !== null; part = pull()) {
    yield decoder.decode(part);
  }
}

// The table for `seed` and `rollCount`, as an async iterator of its parts (strings): exactly what
// `dice SEED ROLLS` prints, header included, with line feeds; nothing where the count is 0 or
// less. With `from`, a roll of the table (0 up to its number of rolls less 1), only its rows, from
// the row that holds that roll to the end, as they are in the whole table.
export function rollTable(seed, rollCount, { from } = {}) {
  const { seedText, countText, rolls } = checkedTexts(seed, rollCount);
  if (from === undefined) {
    return tableParts(openTable(seedText, countText));
  }
  if (!Number.isSafeInteger(from) || from < 0 || from >= rolls) {
    throw new RangeError(
      `from is ${String(from)}, which is not a roll of the table: it has ${rolls} rolls, from 0`,
    );
  }
  return tableParts(openTable(seedText, countText, { from }));
}

// The same table as a readable byte stream, which writes it out as it is read.
export function rollTableStream(seed, rollCount, options) {
  return Readable.from(rollTable(seed, rollCount, options), { objectMode: false });
}

// How the rolls of the table for `seed` and `rollCount` came out: `rolls`, how often each pair
// came (`pairs`, 36, index (first die - 1) * 6 + (second die - 1)), each sum (`sums`, 11, index 0
// the sum 2), and Pearson's chi-square of the sums against fair dice with its p-value (10 degrees
// of freedom). All zero (the p-value aside) where the count is 0 or less.
export function rollCounts(seed, rollCount) {
  const { seedText, countText } = checkedTexts(seed, rollCount);
  return (async () => {
    const counting = await openCounts(seedText, countText);
    while (counting.step(countStep) < counting.rolls) {
      await setImmediate();
    }
    return counting.counts();
  })();
}
