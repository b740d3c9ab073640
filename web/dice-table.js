// The roll table made by the program's own code, dice_table.wasm (dice/table_export.h): the seed
// and the number of rolls go to it as text and are read there by the program's rule; the table
// comes back a part (at most one buffer, 256 KiB) at a time, so any count takes the same memory.

import { wasiImports } from './wasi-imports.js';

let compiled;

// The module, fetched and compiled once per worker. Compiled from its bytes rather than streamed,
// so that a server that labels .wasm files with another type serves it too.
function tableModule() {
  compiled ??= fetch(new URL('dice_table.wasm', import.meta.url))
    .then((response) => {
      if (!response.ok) {
        throw new Error(`dice_table.wasm: ${response.status} ${response.statusText}`);
      }
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));
  return compiled;
}

// A new instance of the module with the texts `seed` and `rolls` in its buffer; returns its
// exports and the two texts' lengths.
async function instanceWith(seed, rolls) {
  let instance;
  const imports = wasiImports(() => instance.exports.memory);
  instance = await WebAssembly.instantiate(await tableModule(), imports);
  const table = instance.exports;
  table._initialize();
  const encoder = new TextEncoder();
  const seedBytes = encoder.encode(seed);
  const rollBytes = encoder.encode(rolls);
  const address = table.dice_table_buffer();
  const capacity = table.dice_table_buffer_size();
  if (seedBytes.length + rollBytes.length > capacity) {
    throw new RangeError(`the seed and the number of rolls take more than ${capacity} bytes`);
  }
  const buffer = new Uint8Array(table.memory.buffer, address, capacity);
  buffer.set(seedBytes);
  buffer.set(rollBytes, seedBytes.length);
  return { table, address, capacity, seedLength: seedBytes.length, rollLength: rollBytes.length };
}

// Opens the table for the texts `seed` and `rolls` in an instance of its own. Returns its size in
// bytes (0 where the count is 0 or less: the program prints nothing), `rolls`, its rounded number
// of rolls (0 for none), and `pull()`, which writes the next part into the module's buffer and
// returns it as a view of that buffer (valid until the next call), or null at the end. With
// `options.from` (a roll index): only rows, no header, from the row that holds `from` up to the
// row that holds `options.to - 1` (the table's end by default); `size` is then theirs.
export async function openTable(seed, rolls, options = {}) {
  const { table, address, capacity, seedLength, rollLength } = await instanceWith(seed, rolls);
  const count = table.dice_table_roll_count(seedLength, rollLength);
  let size;
  if (options.from === undefined) {
    size = Number(table.dice_table_open(seedLength, rollLength));
  } else {
    const end = Math.min(options.to ?? count, count);
    size = Number(table.dice_table_open_rows(seedLength, rollLength, options.from, Math.max(0, end)));
  }
  const pull = () => {
    const length = table.dice_table_pull();
    return length === 0 ? null : new Uint8Array(table.memory.buffer, address, capacity).subarray(0, length);
  };
  return { size, rolls: count, pull };
}

// Opens a count of the table for the texts `seed` and `rolls` in an instance of its own. Returns
// `rolls`, its rounded number of rolls (0: nothing to count), `step(maxRolls)`, which counts up to
// `maxRolls` more rolls and returns the number counted so far, and `counts()`: {rolls (counted so
// far), pairs (36 counts, index (first die - 1) * 6 + second die - 1), sums (11 counts, index 0 is
// the sum 2), chiSquare, pValue (of the sums against fair dice)}.
export async function openCounts(seed, rolls) {
  const { table, seedLength, rollLength } = await instanceWith(seed, rolls);
  const count = table.dice_counts_open(seedLength, rollLength);
  let counted = 0;
  return {
    rolls: count,
    step(maxRolls) {
      counted = table.dice_counts_step(maxRolls);
      return counted;
    },
    counts() {
      const pairs = Array.from(new Uint32Array(table.memory.buffer, table.dice_counts_pairs(), 36));
      const sums = new Array(11).fill(0);
      pairs.forEach((pairCount, i) => {
        sums[Math.floor(i / 6) + (i % 6)] += pairCount;
      });
      return {
        rolls: counted,
        pairs,
        sums,
        chiSquare: table.dice_counts_chi_square(),
        pValue: table.dice_counts_p_value(),
      };
    },
  };
}
