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

// Opens the table for the texts `seed` and `rolls` in an instance of its own. Returns its size in
// bytes (0 where the count is 0 or less: the program prints nothing) and `pull()`, which writes the
// next part into the module's buffer and returns it as a view of that buffer (valid until the next
// call), or null at the end.
export async function openTable(seed, rolls) {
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
  const buffer = () => new Uint8Array(table.memory.buffer, address, capacity);
  buffer().set(seedBytes);
  buffer().set(rollBytes, seedBytes.length);
  const size = Number(table.dice_table_open(seedBytes.length, rollBytes.length));
  const pull = () => {
    const length = table.dice_table_pull();
    return length === 0 ? null : buffer().subarray(0, length);
  };
  return { size, pull };
}
