// checkTable: whether a source's rolls are those its seed gives. The comparing, the verdict's words
// and every rule of a table are the module's (exports/table_export.h); this only reads the source's
// bytes, feeds them to it a chunk at a time as they come (so any size takes the same memory), and
// hands back what it found.

import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { checkFileInParts, fileChunk } from './check-parts.js';
import { openCheck } from './dice-table.js';

// A file of this size or more is checked in parts side by side (check-parts.js), in as many worker
// threads as the machine has processors (two at least): below it, the threads' start would take
// longer than they save.
export const partsFrom = 1 << 28;

// The largest seed: the generator's seed is a 32-bit number.
const seedMax = 2 ** 32 - 1;

// Decimal digits alone, with the white space that the program skips around them.
const seedText = /^[ \t\n\v\f\r]*([0-9]+)[ \t\n\v\f\r]*$/;

// The text of a seed given: a safe integer, a bigint or decimal digits, 0 to 2^32 - 1; read as a
// roll's `from` is, never wrapped or cut short, which would check against another seed.
function seedOption(value) {
  let seed;
  if (typeof value === 'number') {
    seed = Number.isSafeInteger(value) ? value : NaN;
  } else if (typeof value === 'bigint') {
    seed = value <= BigInt(seedMax) ? Number(value) : Infinity;
  } else if (typeof value === 'string') {
    const digits = seedText.exec(value)?.[1];
    seed = digits === undefined ? NaN : Number(digits);
  } else {
    throw new TypeError(`seed must be a number, a bigint or a string, not ${value === null ? 'null' : typeof value}`);
  }
  if (!(seed >= 0 && seed <= seedMax)) {
    throw new RangeError(`seed is ${String(value)}, which is not a seed: a whole number from 0 to ${seedMax}`);
  }
  return String(seed);
}

// The chunks of `source`, read when called: a path (a string or a file: URL) from its file, or a
// readable stream or an async iterable of bytes, as they are.
function chunksOf(source) {
  if (typeof source === 'string' || source instanceof URL) {
    return () => createReadStream(source, { highWaterMark: fileChunk });
  }
  if (source !== null && typeof source === 'object' && typeof source[Symbol.asyncIterator] === 'function') {
    return () => source;
  }
  throw new TypeError('source must be a path, a readable stream or an async iterable of bytes');
}

// The bytes of a chunk, as a view of them.
function bytesOf(chunk) {
  if (chunk instanceof Uint8Array) {
    return chunk;
  }
  if (ArrayBuffer.isView(chunk)) {
    return new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.byteLength);
  }
  if (chunk instanceof ArrayBuffer) {
    return new Uint8Array(chunk);
  }
  throw new TypeError('a chunk of the source must be bytes: a Uint8Array, a Buffer or an ArrayBuffer');
}

// Checks `source` against the table of its header's seed (or of `options.seed`, for a source
// without a header: the CSV, or rows alone). Resolves to the result; rejects where the source
// cannot be read, or an argument is wrong. The module's instance is the check's alone; the source
// is read no further than the check takes it.
export async function checkTable(source, options) {
  if (options !== undefined && options !== null && (typeof options !== 'object' || Array.isArray(options))) {
    throw new TypeError('the options of checkTable must be an object');
  }
  for (const name of Object.keys(options ?? {})) {
    if (name !== 'seed') {
      throw new TypeError(`checkTable has no option ${JSON.stringify(name)}: it takes seed`);
    }
  }
  const seed = options?.seed === undefined || options?.seed === null ? undefined : seedOption(options.seed);
  const chunks = chunksOf(source);
  if (typeof source === 'string' || source instanceof URL) {
    const path = source instanceof URL ? fileURLToPath(source) : source;
    // A file that cannot be stat'ed is left to the read below, which says why it cannot be read.
    const size = await stat(path).then(
      (found) => (found.isFile() ? found.size : 0),
      () => 0,
    );
    const inParts = size >= partsFrom ? await checkFileInParts(path, size, seed, Math.max(2, availableParallelism())) : null;
    if (inParts !== null) {
      return inParts;
    }
  }
  // The check's slot is taken when the source's first chunk comes (or it ends with none), so that
  // a source that cannot be read takes none, and freed by finish() or by a source that fails. A
  // loop left early ends the source: a stream is destroyed, an iterator returned.
  let check;
  try {
    for await (const chunk of chunks()) {
      const bytes = bytesOf(chunk);
      check ??= await openCheck(seed);
      if (!check.feed(bytes)) {
        break;
      }
    }
    check ??= await openCheck(seed);
    return check.finish();
  } finally {
    check?.end();
  }
}
