// The roll table for JavaScript programs, made by the program's own code: dice_table.wasm, the
// table's functions (exports/table_export.h) built for WebAssembly, through dice-table.js, the
// module the web page uses too (the package ships a copy of it). The seed and the number of rolls
// are given as text, read as the program reads its two arguments; the table comes a part (at most
// 256 KiB) at a time, so any count takes the same memory. Each table gets a slot of its own in the
// thread's one module instance (dice-table.js), so tables taken side by side do not mix, taken
// when its first part is asked for and freed at its end (a 17th table open at once gets an
// instance of its own). Every
// function checks its arguments when it is called: rollTable and rollTableStream throw there, the
// functions that give a promise reject it.
// This is an ES module alone: it waits for the module's instance at its top level, which
// CommonJS's require cannot wait for.

import { availableParallelism } from 'node:os';
import { setImmediate } from 'node:timers/promises';
import { Readable } from 'node:stream';
import { countInParts } from './count-parts.js';
import { openCounts, openRolls, openTable, tableTexts } from './dice-table.js';

// The checks made at each call, in the thread's instance: whether the texts fit, and the table's
// number of rolls.
const texts = await tableTexts();

// Rolls counted between two turns of the event loop, so that a long count lets other work run.
const countStep = 1 << 22;

// From this many rolls on, rollCounts counts in worker threads, one a processor (two at least):
// below, starting them takes longer than they save (bench/README.md).
const threadedFrom = 100_000_000;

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

// How `value` reads in a message: text quoted (and cut short where long), a bigint with its n.
function shown(value) {
  if (typeof value === 'string') {
    return JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}...` : value);
  }
  return typeof value === 'bigint' ? `${value}n` : String(value);
}

// What `value` is, for a TypeError.
function kindOf(value) {
  if (value === null) {
    return 'null';
  }
  if (Array.isArray(value)) {
    return 'an array';
  }
  const type = typeof value;
  return /^[aeiou]/.test(type) ? `an ${type}` : `a ${type}`;
}

// The option `name` as a roll of a table of `rolls` rolls (0 up to `rolls` less 1; 0 alone where it
// has none): a safe integer, a bigint, or its text, read by the module's rule for a roll's index
// (the page's too). Another number, text that names no roll, or a roll past the table's end, is a
// RangeError; a value of another type a TypeError.
function rollOfTable(value, rolls, name) {
  let roll;
  if (typeof value === 'number') {
    if (!Number.isSafeInteger(value)) {
      throw new RangeError(`${name} is ${value}, which is not a safe integer`);
    }
    roll = value;
  } else if (typeof value === 'bigint') {
    // Past any table's end where it is not a safe integer: at most 2^32 rolls.
    roll = value <= BigInt(Number.MAX_SAFE_INTEGER) ? Number(value) : Infinity;
  } else if (typeof value === 'string') {
    const read = texts.readRollIndex(value);
    if (read.fault !== undefined) {
      throw new RangeError(
        `${name} is ${shown(value)}, which is not a roll: its text is decimal digits, alone or ` +
          'in groups of three between commas or single spaces',
      );
    }
    roll = read.roll;
  } else {
    throw new TypeError(`${name} must be a number, a bigint or a string, not ${kindOf(value)}`);
  }
  // A table of no rolls takes 0 alone, from which it gives nothing, as the program prints nothing
  // for it.
  if (roll < 0 || roll >= Math.max(rolls, 1)) {
    const table =
      rolls === 0 ? 'it has no rolls, and gives nothing from 0' : `it has ${rolls} rolls, from 0`;
    throw new RangeError(`${name} is ${shown(value)}, which is not a roll of the table: ${table}`);
  }
  return roll;
}

// The options of the functions that give a table, each with its reader.
const tableOptions = { from: rollOfTable };

// The checked arguments of a call of the function `caller`: the texts of `seed` and `rollCount`,
// the table's rounded number of rolls, and the values of `options`, each read by its reader in
// `readers` (an option's name -> reader(value, rolls, name)); an option left undefined is not
// given. Undefined or null options are none; options that are not an object, or that name an
// option not in `readers`, are a TypeError. Every function checks its arguments here, so that all
// read them alike.
function checkedArguments(caller, seed, rollCount, options, readers = {}) {
  const seedText = argumentText(seed, 'seed');
  const countText = argumentText(rollCount, 'rollCount');
  const rolls = texts.rollCount(seedText, countText);
  const values = {};
  if (options === undefined || options === null) {
    return { seedText, countText, rolls, options: values };
  }
  if (typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`the options of ${caller} must be an object, not ${kindOf(options)}`);
  }
  const names = Object.keys(readers);
  for (const name of Object.keys(options)) {
    if (!Object.hasOwn(readers, name)) {
      throw new TypeError(
        names.length === 0
          ? `${caller} takes no options, not ${shown(name)}`
          : `${caller} has no option ${shown(name)}: it takes ${names.join(', ')}`,
      );
    }
  }
  for (const name of names) {
    if (options[name] !== undefined) {
      values[name] = readers[name](options[name], rolls, name);
    }
  }
  return { seedText, countText, rolls, options: values };
}

// The size in bytes (and characters) of what rollTable gives for the same arguments: 0 where the
// count is 0 or less, for which the program prints nothing. A promise, which a bad argument
// rejects.
export async function rollTableSize(seed, rollCount, options) {
  const checked = checkedArguments('rollTableSize', seed, rollCount, options, tableOptions);
  const table = await openTable(checked.seedText, checked.countText, checked.options);
  table.end();
  return table.size;
}

// The parts of the table that `open()` opens, as strings. The table is opened, in a slot of its
// own, when the first part is asked for, not before: an iterator that is never iterated holds
// nothing. The slot is freed when the parts end or the iterator is ended early (return(), or a
// for await left early). Each part is decoded before it is given: the buffer is all slots'.
async function* tableParts(open) {
  const { pull, end } = await open();
  try {
    const decoder = new TextDecoder('latin1');
    for (let part = pull(); part !== null; part = pull()) {
      yield decoder.decode(part);
    }
  } finally {
    end();
  }
}

// The parts of the table for a call of `caller`, its arguments checked when it is called.
function tableFor(caller, seed, rollCount, options) {
  const checked = checkedArguments(caller, seed, rollCount, options, tableOptions);
  return tableParts(() => openTable(checked.seedText, checked.countText, checked.options));
}

// The table for `seed` and `rollCount`, as an async iterator of its parts (strings): exactly what
// `dice SEED ROLLS` prints, header included, with line feeds; nothing where the count is 0 or
// less. With `from`, a roll of the table (0 up to its number of rolls less 1), only its rows, from
// the row that holds that roll to the end, as they are in the whole table.
export function rollTable(seed, rollCount, options) {
  return tableFor('rollTable', seed, rollCount, options);
}

// The same table as a readable byte stream, which writes it out as it is read.
export function rollTableStream(seed, rollCount, options) {
  const parts = tableFor('rollTableStream', seed, rollCount, options);
  return Readable.from(parts, { objectMode: false });
}

// How the rolls of the table for `seed` and `rollCount` came out: `rolls`, how often each pair
// came (`pairs`, 36, index (first die - 1) * 6 + (second die - 1)), each sum (`sums`, 11, index 0
// the sum 2), and Pearson's chi-square of the sums against fair dice with its p-value (10 degrees
// of freedom), which means nothing below 180 rolls (a sum's expected count below 5, where the
// test does not hold). All zero (the p-value aside) where the count is 0 or less. A promise,
// which a bad argument rejects; it takes no options (undefined, null or an empty object). A large
// table is counted in parts side by side, in as many worker threads as the machine has processors.
export async function rollCounts(seed, rollCount, options) {
  const { seedText, countText, rolls } = checkedArguments('rollCounts', seed, rollCount, options);
  if (rolls >= threadedFrom) {
    return countInParts(seedText, countText, rolls, Math.max(2, availableParallelism()));
  }
  const counting = await openCounts(seedText, countText);
  try {
    while (counting.step(countStep) < counting.rolls) {
      await setImmediate();
    }
    return counting.counts();
  } finally {
    counting.end();
  }
}

// The rolls that `open()` opens, as chunks: each a copy of the rolls that the module's buffer
// holds. Opened when the first chunk is asked for, and its slot freed at the end, as tableParts
// does.
async function* rollChunks(open) {
  const { pull, end } = await open();
  try {
    for (let chunk = pull(); chunk !== null; chunk = pull()) {
      yield chunk.slice();
    }
  } finally {
    end();
  }
}

// The rolls of the table for `seed` and `rollCount` as numbers, as an async iterator of
// Uint8Arrays: two bytes a roll, the first die and then the second, each 1 to 6, the table's
// rolls in order (its rounded number of rolls), whole rolls in each chunk, at most 131,072 rolls
// (256 KiB) a chunk. Each chunk is a Uint8Array of its own, which the next ones leave as it is.
// Nothing where the count is 0 or less. With `from`, a roll of the table, from that roll itself
// to the end. Its arguments are checked when it is called, which throws.
export function rolls(seed, rollCount, options) {
  const checked = checkedArguments('rolls', seed, rollCount, options, tableOptions);
  return rollChunks(() => openRolls(checked.seedText, checked.countText, checked.options));
}

// Whether a table's rolls are those its seed gives (check.js).
export { checkTable } from './check.js';
