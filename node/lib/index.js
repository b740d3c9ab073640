// The roll table for JavaScript programs, made by the program's own code: dice_table.wasm, the
// table's functions (dice/table_export.h) built for WebAssembly. The seed and the number of rolls
// are given as text (numbers are turned into text), and read as the program reads its two
// arguments; the table comes a part (at most 256 KiB) at a time, so any count takes the same
// memory. Each table gets a module instance of its own, so tables taken side by side do not mix.

import { Readable } from 'node:stream';
import { compileModule, makeWasi } from './wasi.js';

let compiled;

// The module, compiled the first time a table is asked for.
function tableModule() {
  compiled ??= compileModule(new URL('../dice_table.wasm', import.meta.url));
  return compiled;
}

// The text of an argument: a string as it is, a number or a bigint as JavaScript writes it.
function argumentText(value, name) {
  if (typeof value === 'string') {
    return value;
  }
  if (typeof value === 'number' || typeof value === 'bigint') {
    return String(value);
  }
  throw new TypeError(`${name} must be a string, a number or a bigint`);
}

// Opens the table in a new instance: returns its size in bytes and a function that gives its next
// part as text, or null at the end.
async function openTable(seed, rollCount) {
  const encoder = new TextEncoder();
  const seedBytes = encoder.encode(argumentText(seed, 'seed'));
  const countBytes = encoder.encode(argumentText(rollCount, 'rollCount'));
  const wasi = await makeWasi({ args: [], env: {}, returnOnExit: true });
  const instance = await WebAssembly.instantiate(await tableModule(), wasi.getImportObject());
  wasi.initialize(instance);
  const table = instance.exports;
  const buffer = table.dice_table_buffer();
  const bufferSize = table.dice_table_buffer_size();
  if (seedBytes.length + countBytes.length > bufferSize) {
    throw new RangeError(`the seed and the number of rolls take more than ${bufferSize} bytes`);
  }
  const memory = () => new Uint8Array(table.memory.buffer, buffer, bufferSize);
  memory().set(seedBytes);
  memory().set(countBytes, seedBytes.length);
  const size = Number(table.dice_table_open(seedBytes.length, countBytes.length));
  const decoder = new TextDecoder('latin1');
  const nextPart = () => {
    const length = table.dice_table_pull();
    return length === 0 ? null : decoder.decode(memory().subarray(0, length));
  };
  return { size, nextPart };
}

// The size in bytes (and characters) of the table for `seed` and `rollCount`: 0 where the count
// is 0 or less, for which the program prints nothing.
export async function rollTableSize(seed, rollCount) {
  return (await openTable(seed, rollCount)).size;
}

// The table for `seed` and `rollCount`, as an async iterator of its parts (strings): exactly what
// `dice SEED ROLLS` prints, header included, with line feeds; nothing where the count is 0 or
// less.
export async function* rollTable(seed, rollCount) {
  const { nextPart } = await openTable(seed, rollCount);
  for (let part = nextPart(); part !== null; part = nextPart()) {
    yield part;
  }
}

// The same table as a readable byte stream, which writes it out as it is read.
export function rollTableStream(seed, rollCount) {
  return Readable.from(rollTable(seed, rollCount), { objectMode: false });
}
