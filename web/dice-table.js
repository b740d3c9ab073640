// The roll table made by the program's own code, dice_table.wasm (exports/table_export.h): the seed
// and the number of rolls go to it as text and are read there by the program's rule; the table
// comes back a part (at most one buffer, 256 KiB) at a time, so any count takes the same memory.
// One module for the page's worker and for the Node package, which each ship a copy of it with
// wasi-imports.js and dice_table.wasm beside it.

import { wasiImports } from './wasi-imports.js';

// The largest number a 32-bit unsigned argument of the module takes.
const uint32Max = 2 ** 32 - 1;

let compiled;

// The bytes of the .wasm file at `url`: fetched on a page; read from its file under Node, whose
// fetch takes no file: address. Compiled from its bytes rather than streamed, so that a server
// that labels .wasm files with another type serves it too.
async function wasmBytes(url) {
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`dice_table.wasm: ${response.status} ${response.statusText}`);
  }
  return response.arrayBuffer();
}

// The module beside this one, fetched and compiled once.
function tableModule() {
  compiled ??= wasmBytes(new URL('dice_table.wasm', import.meta.url)).then((bytes) =>
    WebAssembly.compile(bytes),
  );
  return compiled;
}

// The instances of the module this realm (a page's worker, a Node thread) has made.
let instancesMade = 0;

// The number of instances of the module this realm has made: one for all its work while no more
// than the module's slots are open at once (tests count them).
export function instanceCount() {
  return instancesMade;
}

// A new instance of the module, with its own slots and buffer.
async function newInstance() {
  let instance;
  const imports = wasiImports(() => instance.exports.memory);
  instance = await WebAssembly.instantiate(await tableModule(), imports);
  instancesMade++;
  instance.exports._initialize();
  return instance.exports;
}

// The realm's one instance, made when first needed, and its free slots: every slot that
// dice_use_slot() takes, found by asking it, from 0 up.
let shared;
let freeSlots = [];

function sharedInstance() {
  shared ??= newInstance().then((table) => {
    const slots = [];
    while (table.dice_use_slot(slots.length) === 1) {
      slots.push(slots.length);
    }
    table.dice_use_slot(0);
    freeSlots = slots.reverse();
    return table;
  });
  return shared;
}

// The slots of opens let go without being ended, freed once their open is collected.
const unended = new FinalizationRegistry((slot) => freeSlots.push(slot));

// The number of slots of the realm's instance open now (tests look at it).
export async function slotsOpen() {
  const table = await sharedInstance();
  let slots = 0;
  while (table.dice_use_slot(slots) === 1) {
    slots++;
  }
  return slots - freeSlots.length;
}

// A place for one open: `table`, the module's functions acting on a free slot of the realm's
// instance (each call chooses the slot first, so that opens in other slots go on alike), and
// `end()`, which frees the slot for another open; from then on a call through `table` throws. All
// slots share the one buffer: a part pulled into it is to be read before any other call. Where
// every slot is taken, an instance of the open's own, let go with the open. Each open gives its
// `end()`: called by its last pull or its finish(), and by a caller that leaves it before that; one
// left without it frees its slot once it is collected.
async function openPlace() {
  const table = await sharedInstance();
  const slot = freeSlots.pop();
  if (slot === undefined) {
    const own = { table: await newInstance(), open: true };
    own.end = () => {
      own.open = false;
    };
    return own;
  }
  const place = {
    open: true,
    end() {
      if (place.open) {
        place.open = false;
        unended.unregister(place);
        freeSlots.push(slot);
      }
    },
  };
  place.table = Object.fromEntries(
    Object.entries(table).map(([name, value]) => [
      name,
      typeof value !== 'function'
        ? value
        : (...args) => {
            if (!place.open) {
              throw new Error('this table has ended: its slot is free');
            }
            table.dice_use_slot(slot);
            return value(...args);
          },
    ]),
  );
  unended.register(place, slot, place);
  return place;
}

// Runs `work(table)` at once in a place of its own (openPlace), and ends the place after it.
async function inPlace(work) {
  const place = await openPlace();
  try {
    return work(place.table);
  } finally {
    place.end();
  }
}

// Writes the texts `seed` and `rolls` into the buffer of `table`, as the module reads them, and
// returns their lengths in bytes. A RangeError where together they do not fit.
function writeTexts(table, seed, rolls) {
  const encoder = new TextEncoder();
  const seedBytes = encoder.encode(seed);
  const rollBytes = encoder.encode(rolls);
  const capacity = table.dice_table_buffer_size();
  if (seedBytes.length + rollBytes.length > capacity) {
    throw new RangeError(`the seed and the number of rolls take more than ${capacity} bytes`);
  }
  const buffer = new Uint8Array(table.memory.buffer, table.dice_table_buffer(), capacity);
  buffer.set(seedBytes);
  buffer.set(rollBytes, seedBytes.length);
  return [seedBytes.length, rollBytes.length];
}

// A roll index given as `name`: a whole number from 0 up; one beyond the module's range is read as
// its largest, which is past any table's end.
function rollIndex(value, name) {
  if (!Number.isInteger(value) || value < 0) {
    throw new RangeError(`${name} must be a whole number from 0 up, not ${String(value)}`);
  }
  return Math.min(value, uint32Max);
}

// Opens the table for the texts `seed` and `rolls` in a slot of its own (openPlace). Returns its size in
// bytes (0 where the count is 0 or less: the program prints nothing), `seedRead`, its seed as its
// header names it, `rolls`, its rounded number of rolls (0 for none), and `pull()`, which writes the next part into the module's buffer and
// returns it as a view of that buffer (valid until the next call), or null at the end; and how
// the count's text reads before rounding: `countRead`, the signed 32-bit number read (0 where no
// number starts it), and `countWrapped`, whether that is the text's number wrapped around 2^32
// ("3000000000" reads as -1294967296, "4294967306" as 10).
// With `options.from` (a roll index): only rows, no header, from the row that holds roll `from` up
// to the row that holds roll `options.to - 1` (`to`: the table's end when not given); `size` is
// then those rows' size, 0 where `from` is not below `rolls` or `to` not above `from`.
export async function openTable(seed, rolls, options = {}) {
  const place = await openPlace();
  const { table } = place;
  const lengths = writeTexts(table, seed, rolls);
  const rollCount = table.dice_table_roll_count(...lengths);
  let size;
  if (options.from === undefined) {
    size = table.dice_table_open(...lengths);
  } else {
    const from = rollIndex(options.from, 'from');
    const to = options.to === undefined ? rollCount : rollIndex(options.to, 'to');
    size = table.dice_table_open_rows(...lengths, from, to);
  }
  const address = table.dice_table_buffer();
  const capacity = table.dice_table_buffer_size();
  const buffer = () => new Uint8Array(table.memory.buffer, address, capacity);
  const pull = () => {
    const length = place.open ? table.dice_table_pull() : 0;
    if (length === 0) {
      place.end();
      return null;
    }
    return buffer().subarray(0, length);
  };
  return {
    size: Number(size),
    seedRead: table.dice_table_seed(...lengths) >>> 0,
    rolls: rollCount,
    countRead: table.dice_table_count_read(...lengths),
    countWrapped: table.dice_table_count_wrapped(...lengths) !== 0,
    pull,
    end: place.end,
  };
}

// Counts the rolls of the table for the texts `seed` and `rolls` in a slot of its own, a step
// at a time; with `options.from` and `options.to` (roll indexes), only its part from roll `from` up
// to, not including, roll `to` (taken no further than the table's end), reached by a jump, so that
// parts counted side by side in slots or instances of their own add up to the table. Returns `rolls`, the
// table's rounded number of rolls, or the part's (0: nothing to count);
// `step(maxRolls)`, which counts up to `maxRolls` more and returns the number counted so far; and
// `counts()`: the rolls counted so far, how often each pair came (`pairs`, index (first die - 1) *
// 6 + (second die - 1)), each sum (`sums`, index 0 the sum 2), and Pearson's chi-square of the
// sums against fair dice with its p-value (10 degrees of freedom).
export async function openCounts(seed, rolls, options = {}) {
  const place = await openPlace();
  const { table } = place;
  const lengths = writeTexts(table, seed, rolls);
  const rollCount =
    options.from === undefined
      ? table.dice_counts_open(...lengths)
      : table.dice_counts_open_part(
          ...lengths,
          rollIndex(options.from, 'from'),
          options.to === undefined ? uint32Max : rollIndex(options.to, 'to'),
        );
  const step = (maxRolls) => {
    if (!Number.isInteger(maxRolls) || maxRolls < 1) {
      throw new RangeError(`maxRolls must be a whole number from 1 up, not ${String(maxRolls)}`);
    }
    return table.dice_counts_step(Math.min(maxRolls, 2 ** 31 - 1));
  };
  const counts = () => ({
    rolls: table.dice_counts_step(0),
    pairs: Array.from(new Uint32Array(table.memory.buffer, table.dice_counts_pairs(), 36)),
    sums: Array.from(new Float64Array(table.memory.buffer, table.dice_counts_sums(), 11)),
    chiSquare: table.dice_counts_chi_square(),
    pValue: table.dice_counts_p_value(),
  });
  return { rolls: rollCount, step, counts, end: place.end };
}

// The rolls of the table for the texts `seed` and `rolls` as numbers, in a slot of its own,
// from roll `options.from` (a roll index; 0 when not given) to the table's end. Returns `rolls`,
// the table's rounded number of rolls (0 for none), `count`, the number of rolls it gives (0 where
// `from` is not below `rolls`), and `pull()`, which writes the next rolls into the module's buffer,
// two bytes a roll (the first die, then the second, 1 to 6), at most 131,072 rolls, and returns
// them as a view of that buffer (valid until the next call), or null at the end.
export async function openRolls(seed, rolls, options = {}) {
  const place = await openPlace();
  const { table } = place;
  const lengths = writeTexts(table, seed, rolls);
  const rollCount = table.dice_table_roll_count(...lengths);
  const from = options.from === undefined ? 0 : rollIndex(options.from, 'from');
  const count = table.dice_rolls_open(...lengths, from);
  const address = table.dice_table_buffer();
  const pull = () => {
    const length = place.open ? table.dice_rolls_pull() : 0;
    if (length === 0) {
      place.end();
      return null;
    }
    return new Uint8Array(table.memory.buffer, address, length);
  };
  return { rolls: rollCount, count, pull, end: place.end };
}

// The counts of a table's parts, each counted apart (openCounts with `from` and `to`), added up by
// the module: `parts` is an array of each part's 36 pair counts (counts().pairs), each a whole
// number below 2^32 (a RangeError otherwise), as every count of a table is. Returns what
// openCounts().counts() gives for the whole: {rolls, pairs, sums, chiSquare, pValue}.
export async function addParts(parts) {
  if (!Array.isArray(parts)) {
    throw new RangeError("parts must be an array of the parts' pair counts");
  }
  for (const pairs of parts) {
    if (!Array.isArray(pairs) || pairs.length !== 36) {
      throw new RangeError("each part's pairs must be an array of 36 counts");
    }
    for (const count of pairs) {
      if (!Number.isInteger(count) || count < 0 || count > uint32Max) {
        throw new RangeError(`a pair's count must be a whole number from 0 to ${uint32Max}, not ${String(count)}`);
      }
    }
  }
  return inPlace((table) => {
    // The sum starts from none: a slot keeps the last sum made in it.
    new Uint32Array(table.memory.buffer, table.dice_added_pairs(), 36).fill(0);
    let rolls = 0;
    for (const pairs of parts) {
      new Uint32Array(table.memory.buffer, table.dice_part_pairs(), 36).set(pairs);
      rolls = table.dice_added_pairs_add();
    }
    return {
      rolls,
      pairs: Array.from(new Uint32Array(table.memory.buffer, table.dice_added_pairs(), 36)),
      sums: Array.from(new Float64Array(table.memory.buffer, table.dice_added_pairs_sums(), 11)),
      chiSquare: table.dice_added_pairs_chi_square(),
      pValue: table.dice_added_pairs_p_value(),
    };
  });
}

// Each sum's share for fair dice, which the statistics measure the sums against: for the sums 2
// to 12 in turn, how many of the 36 pairs of dice make it.
export async function fairWays() {
  const table = await sharedInstance();
  return Array.from(new Int32Array(table.memory.buffer, table.dice_sum_fair_ways(), 11));
}

// Why a text names no roll, by the module's number for it (exports/table_export.h).
const rollIndexFaults = [null, 'empty', 'sign', 'groups', 'notDigits'];

// What a caller can check before it opens anything, in the realm's instance: `capacity`, the
// bytes that the seed's and the count's texts may take together, `rollCount(seed, rolls)`, the
// rounded number of rolls of that table (a RangeError where the texts do not fit), and
// `readRollIndex(text)`, the roll's index that `text` names by the module's one rule for it
// (numbers/roll_index.h): {roll, digits}, the roll as a number (exact up to 2^53, and past every
// table's end above 2^32 - 1) and its digits (no separators or leading zeros), or {fault}, why it
// names none: 'empty' (nothing but blanks), 'sign', 'groups' (commas or spaces out of place) or
// 'notDigits' (anything else).
export async function tableTexts() {
  const table = await sharedInstance();
  const capacity = table.dice_table_buffer_size();
  const buffer = () => new Uint8Array(table.memory.buffer, table.dice_table_buffer(), capacity);
  const readRollIndex = (text) => {
    const bytes = new TextEncoder().encode(text);
    if (bytes.length <= capacity) {
      buffer().set(bytes);
    }
    const fault = rollIndexFaults[table.dice_roll_index_read(bytes.length)];
    if (fault !== null) {
      return { fault };
    }
    const roll = table.dice_roll_index_value();
    const digits = new TextDecoder().decode(buffer().subarray(0, table.dice_roll_index_digits()));
    return { roll, digits };
  };
  return {
    capacity,
    rollCount: (seed, rolls) => table.dice_table_roll_count(...writeTexts(table, seed, rolls)),
    readRollIndex,
  };
}

// The same table as comma-separated values (exports/table_export.h), in a slot of its own: a
// first line "roll,first,second,sum", then a line per roll, "0,2,6,8" (the roll's index from 0,
// the two dice, their sum), each ended by CR LF. Returns `rolls`, the rounded number of rolls (0:
// no CSV, nothing to pull), `pull()`, which writes the next part into the module's buffer and
// returns it as a view of that buffer (valid until the next call), or null at the end, and
// `rollsWritten()`, the lines of rolls pulled so far. Its size is known only at its end (a sum of
// 10 or more takes a byte more), so the rolls written tell how far it is.
export async function openCsv(seed, rolls) {
  const place = await openPlace();
  const { table } = place;
  const rollCount = table.dice_csv_open(...writeTexts(table, seed, rolls));
  const address = table.dice_table_buffer();
  let written = 0;
  const pull = () => {
    const length = place.open ? table.dice_csv_pull() : 0;
    if (length === 0) {
      written = place.open ? table.dice_csv_rolls_written() : written;
      place.end();
      return null;
    }
    written = table.dice_csv_rolls_written();
    return new Uint8Array(table.memory.buffer, address, length);
  };
  return { rolls: rollCount, pull, rollsWritten: () => written, end: place.end };
}

// The check names of the module's numbers (exports/table_export.h): what a source was found to be,
// a fault in the order of its rows, why a line is not a row, and the layout's bits.
const checkKinds = ['none', 'text', 'csv', 'rows'];
const checkFaults = ['none', 'missing', 'doubled', 'outOfOrder', 'pastEnd', 'countNotMultipleOfTen',
  'labelNotRowStart'];
const notARowReasons = ['none', 'empty', 'notText', 'tooLong', 'noLabel', 'notPairs', 'badHeader',
  'notCsv'];
const layoutBits = { crlf: 1, lf: 2, blanksRemoved: 4, dialogue: 8, blankLines: 16, noLastLineEnd: 32 };

// The result of the check open in `table` (finished, or a sum of parts) whose status is `status`:
// the module's verdict in words, and what it found, as the module gives it.
function checkResult(table, status) {
  const address = table.dice_table_buffer();
  const numbers = (pointer, count) => Array.from(new Float64Array(table.memory.buffer, pointer, count));
  const verdict = new TextDecoder().decode(
    new Uint8Array(table.memory.buffer, address, table.dice_check_verdict()),
  );
  const [line, roll, fileFirst, fileSecond, fileSum, tableFirst, tableSecond] = numbers(
    table.dice_check_difference(),
    7,
  );
  const [fault, faultLine, faultRoll, faultOther, faults] = numbers(table.dice_check_fault(), 5);
  const [reason, reasonLine] = numbers(table.dice_check_not_a_row(), 2);
  const layoutFound = table.dice_check_layout();
  const seedChecked = table.dice_check_seed();
  return {
    status,
    matches: table.dice_check_matches() === 1,
    verdict,
    kind: checkKinds[table.dice_check_kind()],
    seed: seedChecked < 0 ? null : seedChecked,
    seedNeeded: table.dice_check_seed_needed() === 1,
    rolls: table.dice_check_table_rolls(),
    firstRoll: table.dice_check_first_roll(),
    lastRoll: table.dice_check_last_roll(),
    rollsChecked: table.dice_check_rolls_checked(),
    rollsDiffering: table.dice_check_rolls_differing(),
    rollsMatchingBefore: table.dice_check_rolls_matching_before(),
    cutShort: table.dice_check_cut_short() === 1,
    difference:
      line === 0
        ? null
        : {
            roll,
            line,
            file: { first: fileFirst, second: fileSecond, sum: fileSum },
            table: { first: tableFirst, second: tableSecond },
          },
    fault:
      fault === 0
        ? null
        : { kind: checkFaults[fault], line: faultLine, roll: faultRoll, other: faultOther, count: faults },
    notARow: reason === 0 ? null : { reason: notARowReasons[reason], line: reasonLine },
    layout: Object.fromEntries(
      Object.entries(layoutBits).map(([name, bit]) => [name, (layoutFound & bit) !== 0]),
    ),
  };
}

// Opens a check of a whole source in a slot of its own: whether its rolls are those its seed
// gives, the comparing done by the module. `seed`, the seed's text for a source without a header
// (undefined: none given), is read as the table reads it. Returns `feed(bytes)`, which takes the
// next bytes of the source (a Uint8Array, ending anywhere) and returns false once the check takes
// no more (it ended at a line that is no part of a table, or without the seed it needs), and
// `finish()`, which ends the source and returns the result: `status` (0 every roll matches, 1 any
// differs, 2 the source is not a table, or needs a seed), the module's verdict in words, and what
// it found, as the module gives it.
export async function openCheck(seed) {
  const place = await openPlace();
  const { table } = place;
  try {
    const lengths = writeTexts(table, seed ?? '', '');
    if (table.dice_check_open(...lengths) !== 1) {
      throw new RangeError('the seed does not fit in the buffer');
    }
  } catch (error) {
    place.end();
    throw error;
  }
  const finish = () => {
    try {
      return checkResult(table, table.dice_check_finish());
    } finally {
      place.end();
    }
  };
  return { feed: checkFeeder(table), finish, end: place.end };
}

// The feed() of the check open in the place `table`, as openCheck() gives it.
function checkFeeder(table) {
  const address = table.dice_table_buffer();
  const capacity = table.dice_table_buffer_size();
  let open = true;
  return (bytes) => {
    for (let at = 0; open && at < bytes.length; ) {
      const piece = bytes.subarray(at, at + capacity);
      new Uint8Array(table.memory.buffer, address, capacity).set(piece);
      const taken = table.dice_check_feed(piece.length);
      at += taken;
      open = taken === piece.length;
    }
    return open;
  };
}

// ---- A check in parts side by side, a slot each (exports/table_export.h) ----

// How a source of `size` bytes whose first bytes are `start` (a Uint8Array) is checked in up to
// `parts` parts, each from its own jump, for a seed given as `seed` (as openCheck() takes it):
// where the source is the program's text with its header, its rows split into parts of equal
// numbers of rows, each part starting at the byte where its first row starts in that text's
// layout (dice_check_row_offset(), from where the rows start and the layout of the first rows),
// and no part starting at or past the source's end (the last reads on to it). Returns {seed,
// rolls, parts}: the header's seed and count as text, for the parts after the first, and the
// parts, each {kind, from, to, begin}: the part as openCheckPart() takes it ('first', from the
// source's start, or 'rows', from a row on; its first roll; the roll it ends before, 0 for the
// table's end), and the byte of the source it starts at. One part
// alone, where the source is not such a text (the module says where a row of the program's text
// starts, and has no function that says where a line of another source does), is the dialogue's
// saved output, or holds too few rows: it is checked whole.
export async function planCheck(start, size, parts, seed) {
  return inPlace((table) => planIn(table, start, size, parts, seed));
}

// planCheck() in the place `table`.
function planIn(table, start, size, parts, seed) {
  const lengths = writeTexts(table, seed ?? '', '');
  if (table.dice_check_open(...lengths) !== 1) {
    throw new RangeError('the seed does not fit in the buffer');
  }
  const open = checkFeeder(table)(start);
  const whole = { seed: '', rolls: '', parts: [{ kind: 'first', from: 0, to: 0, begin: 0 }] };
  const rows = Math.floor(table.dice_check_table_rolls() / 10);
  const rowsOffset = table.dice_check_rows_offset();
  if (!open || checkKinds[table.dice_check_kind()] !== 'text' || table.dice_check_seed() < 0 || rowsOffset <= 0) {
    return whole;
  }
  const layout = table.dice_check_layout();
  // The dialogue's closing line, after the rows, is known to a check that read its prompts: a last
  // part, from a row on, would take it for a line that is no row.
  if ((layout & layoutBits.dialogue) !== 0) {
    return whole;
  }
  const crlf = (layout & layoutBits.crlf) !== 0 ? 1 : 0;
  const blanksRemoved = (layout & layoutBits.blanksRemoved) !== 0 ? 1 : 0;
  const rowStart = (row) => table.dice_check_row_offset(rowsOffset, row * 10, crlf, blanksRemoved);
  // The rows that start before the source's end: rows below `held`.
  let [low, held] = [0, rows];
  while (low < held) {
    const middle = Math.floor((low + held) / 2);
    if (rowStart(middle) < size) {
      low = middle + 1;
    } else {
      held = middle;
    }
  }
  const bounds = [];
  for (let part = 1; part < parts; part++) {
    const row = Math.floor((part * held) / parts);
    if (row > (bounds.at(-1) ?? 0)) {
      bounds.push(row);
    }
  }
  if (bounds.length === 0) {
    return whole;
  }
  const firsts = [0, ...bounds];
  return {
    seed: String(table.dice_check_seed()),
    rolls: String(table.dice_check_table_rolls()),
    parts: firsts.map((row, part) => ({
      kind: part === 0 ? 'first' : 'rows',
      from: row * 10,
      to: part + 1 < firsts.length ? firsts[part + 1] * 10 : 0,
      begin: part === 0 ? 0 : rowStart(row),
    })),
  };
}

// Opens a check of a part of a source in a slot of its own (exports/table_export.h,
// dice_check_open_part), checked from the generator jumped ahead to it, so that parts checked side
// by side add up (addCheckParts) to one check of the source. `seed` and `rolls` are the texts of
// the table's seed and number of rolls (undefined: not given, for the first part, whose header
// names them); `part.kind` is 'first' (the source from its start: the header, then the rows up to
// the one that holds roll `part.to - 1`), 'rows' (a text's rows from that of roll `part.from` on)
// or 'csv' (a CSV's lines from that of roll `part.from` on); `part.to`, 0 or not given, is the
// table's end. Returns `feed(bytes)`, which takes the next bytes of the part's source and returns
// how many it took (fewer than given once the part's rows are done, or the check ended), `finish()`,
// which ends the part and returns its result (as openCheck's) with its `record`, the numbers that
// addCheckParts takes, and `rowsOffset`, the byte at which the rows start after the header, and
// `rowOffset(rowsOffset, roll, layout)`, the byte at which the row of `roll` starts in a text whose
// rows start at `rowsOffset`, laid out as `layout` ({crlf, blanksRemoved}) says.
export async function openCheckPart(seed, rolls, part) {
  const kinds = { first: 0, rows: 1, csv: 2 };
  if (!Object.hasOwn(kinds, part?.kind)) {
    throw new RangeError(`a part's kind is first, rows or csv, not ${String(part?.kind)}`);
  }
  const place = await openPlace();
  const { table } = place;
  try {
    const lengths = writeTexts(table, seed ?? '', rolls ?? '');
    const from = part.from === undefined ? 0 : rollIndex(part.from, 'from');
    const to = part.to === undefined ? 0 : rollIndex(part.to, 'to');
    if (table.dice_check_open_part(...lengths, kinds[part.kind], from, to) !== 1) {
      throw new RangeError('the seed and the number of rolls do not fit in the buffer');
    }
  } catch (error) {
    place.end();
    throw error;
  }
  const address = table.dice_table_buffer();
  const capacity = table.dice_table_buffer_size();
  const feed = (bytes) => {
    let taken = 0;
    while (taken < bytes.length) {
      const piece = bytes.subarray(taken, taken + capacity);
      new Uint8Array(table.memory.buffer, address, capacity).set(piece);
      const took = table.dice_check_feed(piece.length);
      taken += took;
      if (took < piece.length) {
        break;
      }
    }
    return taken;
  };
  const finish = () => {
    try {
      const result = checkResult(table, table.dice_check_finish());
      const record = Array.from(
        new Float64Array(table.memory.buffer, table.dice_check_record(), table.dice_check_record_size()),
      );
      return { ...result, record, rowsOffset: table.dice_check_rows_offset() };
    } finally {
      place.end();
    }
  };
  // Asks nothing of the slot, so that it also answers once the part has ended.
  const shared = await sharedInstance();
  const rowOffset = (rowsOffset, roll, layout) =>
    shared.dice_check_row_offset(rowsOffset, rollIndex(roll, 'roll'), layout.crlf ? 1 : 0, layout.blanksRemoved ? 1 : 0);
  return { feed, finish, rowOffset, end: place.end };
}

// The results of a source's parts, checked side by side (openCheckPart), added up in the order of
// their rolls by the module (add_check_part in table/table_check.h), in a slot of its own:
// `records`, each part's record. Returns the result, as openCheck's finish() gives it for the
// whole source.
export async function addCheckParts(records) {
  return inPlace((table) => {
    const size = table.dice_check_record_size();
    table.dice_check_parts_start();
    let status = 2;
    for (const record of records) {
      if (record.length !== size) {
        throw new RangeError(`a part's record has ${size} numbers, not ${record.length}`);
      }
      new Float64Array(table.memory.buffer, table.dice_check_parts_room(), size).set(record);
      status = table.dice_check_parts_add();
    }
    return checkResult(table, status);
  });
}
