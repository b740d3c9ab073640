// The check of a table (exports/table_export.h, "Checking a table"): whether a source's rolls are
// those its seed gives, decided by the program's own code in dice_table.wasm. This module only
// feeds it the source's bytes, a buffer (256 KiB) at a time, so any size takes the same memory,
// and reads back the check's status and its verdict, the program's own sentence.

import { wasiImports } from './wasi-imports.js';

let compiled;

// The module beside this one, fetched and compiled once (as dice-table.js does for the table).
function checkModule() {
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

// Opens a check in an instance of its own. `seed` is the seed's text for a source without a
// header (CSV or rows alone), read as the program reads its argument; '' gives none. Returns
// `feed(bytes)`, which gives the check the next bytes of the source (any length, a line may end
// anywhere) and returns whether it wants more (false once the check has ended, at a line that is
// no part of a table); and `finish()`, which ends the source and returns {status, verdict}: the
// status as a command exits (0 every roll matches, 1 a roll differs, 2 not a table) and the
// verdict's words.
export async function openCheck(seed) {
  let instance;
  const imports = wasiImports(() => instance.exports.memory);
  instance = await WebAssembly.instantiate(await checkModule(), imports);
  const check = instance.exports;
  check._initialize();
  const address = check.dice_table_buffer();
  const capacity = check.dice_table_buffer_size();
  const buffer = () => new Uint8Array(check.memory.buffer, address, capacity);
  const seedBytes = new TextEncoder().encode(seed);
  if (seedBytes.length > capacity) {
    throw new RangeError(`the seed takes more than ${capacity} bytes`);
  }
  buffer().set(seedBytes);
  if (check.dice_check_open(seedBytes.length, 0) !== 1) {
    throw new RangeError('the check could not be opened');
  }
  let open = true;
  const feed = (bytes) => {
    for (let at = 0; open && at < bytes.length; at += capacity) {
      const part = bytes.subarray(at, at + capacity);
      buffer().set(part);
      open = check.dice_check_feed(part.length) === part.length;
    }
    return open;
  };
  const finish = () => {
    const status = check.dice_check_finish();
    const length = check.dice_check_verdict();
    const verdict = new TextDecoder().decode(buffer().subarray(0, length));
    return { status, verdict };
  };
  return { capacity, feed, finish };
}
