// The page's worker: makes tables off the main thread, with the program's own code
// (dice-table.js). Its jobs, each answered by messages to the page:
//   {type: 'header', id, seed, rolls}: the table's header (its two lines), as text; answers
//       {type: 'header', id, size, text, seedRead, total, countRead, countWrapped}: the table's
//       size, the header, the seed as the header names it, the rounded number of rolls (0 for
//       none), and how the count's text reads (dice-table.js, openTable).
//   {type: 'file', id, seed, rolls, folder, name}: the whole table into the file `name` of the
//       folder `folder` (table-files.js names it) of the origin's private file system, written a
//       part at a time through a synchronous access handle, so that memory stays the same for any
//       count; answers {type: 'progress', id, written, size} as it goes and {type: 'done', id,
//       size} at the end.
//   {type: 'csv', id, seed, rolls, folder, name}: the same table as comma-separated values
//       (dice-table.js, openCsv) into the file `name` of `folder`, as a file job writes its text;
//       its size is known only at its end, so it answers {type: 'progress', id, written, rolled,
//       rolls} as it goes (bytes written, rolls written, rolls in all) and {type: 'done', id,
//       size} at the end.
//   {type: 'rows', id, seed, rolls, first, count}: the rows `first` to `first + count - 1` (row
//       indexes, from 0), answers {type: 'rows', id, first, lines}, each line with its line end.
//   {type: 'counts', id, seed, rolls, from, to}: counts the pairs and sums of the table's part from
//       roll `from` up to, not including, roll `to` (no further than the table's end; 0 and the
//       table's rolls for the whole table), from the generator jumped ahead to `from`, a step at a
//       time, so that the parts of a table are counted in workers side by side; answers {type:
//       'progress', id, counted, rolls} as it goes (`rolls` the part's), then {type: 'counts', id,
//       rolls, pairs, sums, chiSquare, pValue}, those of the part.
//   {type: 'fit', id, parts}: adds the parts' counts, `parts` an array of each part's 36 pair
//       counts (a counts job's `pairs`), in the program's code (dice-table.js's addParts), and
//       answers {type: 'fit', id, rolls, pairs, sums, chiSquare, pValue, fairWays}, those of the
//       parts added, with each sum's share for fair dice in 36ths (dice-table.js's fairWays).
//   {type: 'roll-index', id, text}: reads `text` as a roll's index, by the module's rule for it
//       (dice-table.js's readRollIndex); answers {type: 'roll-index', id, roll, digits}, the roll
//       and its digits, or {type: 'roll-index', id, fault}, why it names none.
//   {type: 'check', id, file, seed}: checks whether the file `file` (a File or Blob: the page makes
//       one of pasted text) is a table its seed gives (dice-table.js's openCheck), reading it through
//       File.stream() a chunk at a time, fed to the program's check as it comes, so that memory
//       stays the same for any size; `seed` is the seed's text for a file without a header ('' for
//       none). Answers {type: 'progress', id, read, size} as it goes (bytes read, of the file's)
//       and {type: 'check', id, status, verdict, read, size} at the end: `status` 0 where every
//       roll matches, 1 where a roll differs, 2 where the file is not a table, and `verdict` the
//       check's own words.
//   {type: 'check-plan', id, file, seed, parts}: how the file `file` is checked in up to `parts`
//       parts (1 to 16) on workers side by side (dice-table.js's planCheck, from the file's first
//       64 KiB): answers {type: 'check-plan', id, seed, rolls, parts}, `parts` each {kind, first,
//       end, begin}, one alone where the file is checked whole.
//   {type: 'check-part', id, file, seed, rolls, kind, first, end}: checks a part of a file so
//       planned, `file` the file from the part's `begin` on (a slice), `seed` and `rolls` the
//       texts the part is checked with (dice-table.js's openCheckPart), read as a check job reads
//       its file; answers {type: 'progress', id, read, size} as it goes, and {type: 'check-part',
//       id, record, fault, notARow, read} at the end: the part's record, for a check-sum job, and
//       whether it found a fault in the order of its rows or a line that is no row.
//   {type: 'check-sum', id, records}: the parts' records added up, in the order of their rolls
//       (dice-table.js's addCheckParts); answers {type: 'check-sum', id, status, verdict}, as a
//       check job's end gives them for the whole file.
//   {type: 'cancel', id}: the job `id` that runs in this worker stops at its next look at its
//       messages, which it takes after each slice of its work (a few milliseconds): a file or CSV
//       job closes its file, written no further (the page removes it); then answers {type:
//       'cancelled', id} with the job's progress fields at its stop (`written`, and `rolled` for a
//       CSV; `counted` for a counts job; `read` for a check or a check's part). With no such job
//       running, it answers {type: 'cancelled', id} alone. The page ends the worker once it has answered: a worker busy in a
//       loop that never gave its event loop a turn would run on after being ended (Chromium ends
//       such a worker only about 2 s later).
// A failure answers {type: 'error', id, name, message}, `name` the error's (SecurityError where the
// browser refuses its private file system).
// A job message with a field missing, a field more, a field of another type or range, or fields
// that do not go together (a counts job's `to` below its `from`) is refused (a page of another
// version would send one) with an error ('TypeError') before anything is done: in particular, a
// file is written only into the page's own folder (table-folder.js), under a plain file name.

import {
  addCheckParts,
  addParts,
  fairWays,
  openCheck,
  openCheckPart,
  openCounts,
  openCsv,
  openTable,
  planCheck,
  tableTexts,
} from './dice-table.js';
import { fileLockPrefix, tablesFolder } from './table-folder.js';

const progressInterval = 50; // milliseconds between progress messages
const lineFeed = 10;
const sliceTime = 10; // milliseconds of work between two turns of the worker's event loop

// The ids of the jobs running, and of those told to stop.
const running = new Set();
const cancelled = new Set();

// Resolves in a task of its own, after the messages that came meanwhile have been handled (a
// port's message, not a timer, which browsers delay by 4 ms when timers nest).
const turns = new MessageChannel();
const waiting = [];
turns.port1.onmessage = () => waiting.shift()();
function nextTurn() {
  return new Promise((resolve) => {
    waiting.push(resolve);
    turns.port2.postMessage(null);
  });
}

// For the job `id`: a function to call between two steps of its work, which gives the event loop a
// turn once `sliceTime` has passed since the last, and resolves to whether the job is to stop.
function slices(id) {
  let since = performance.now();
  return async () => {
    if (performance.now() - since >= sliceTime) {
      await nextTurn();
      since = performance.now();
    }
    return cancelled.has(id);
  };
}

// The header: the first part's bytes up to the end of its second line (the whole table, where
// that is shorter: none, for a table of no rolls).
async function header({ id, seed, rolls }) {
  const { size, pull, end: endTable, seedRead, rolls: total, countRead, countWrapped } = await openTable(seed, rolls);
  const part = pull() ?? new Uint8Array();
  const end = part.indexOf(lineFeed, part.indexOf(lineFeed) + 1) + 1 || part.length;
  const text = new TextDecoder('latin1').decode(part.subarray(0, end));
  endTable();
  postMessage({ type: 'header', id, size, text, seedRead, total, countRead, countWrapped });
}

// The error for a write that stopped at `written` bytes, `of` saying what was to be written and
// `rest` the bytes still to come: the site's storage is named as the cause only where it has no
// room left for them.
async function shortWrite(written, of, rest) {
  const { quota, usage } = await navigator.storage.estimate().catch(() => ({}));
  const full = quota !== undefined && usage !== undefined && quota - usage < rest;
  const error = new Error(
    `wrote ${written} ${of}: ` +
      (full
        ? "the site's storage is full"
        : "the browser wrote no more, with room left in the site's storage (the disk may be full)"),
  );
  error.name = full ? 'QuotaExceededError' : 'Error';
  return error;
}

// Writes the parts that `pull()` gives into the file `name` of the folder `folderName`, as the
// job `id`: `progress(written)` is the progress message's fields after `written` bytes,
// `shortBy(written, length, part)` the error for a part of which only `length` bytes were taken.
// The file goes again if anything fails. Resolves to the bytes written, or to null where the job
// was cancelled (it then answers 'cancelled', and leaves the file, closed, to the page).
async function writeParts({ id, folder: folderName, name }, { pull, progress, shortBy }) {
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle(folderName, { create: true });
  const stopping = slices(id);
  let written = 0;
  let stopped = false;
  const write = async () => {
    const handle = await folder.getFileHandle(name, { create: true });
    const file = await handle.createSyncAccessHandle();
    try {
      file.truncate(0);
      let reported = performance.now();
      for (let part = pull(); part !== null; part = pull()) {
        const length = file.write(part, { at: written });
        if (length !== part.length) {
          throw await shortBy(written, length, part);
        }
        written += length;
        const now = performance.now();
        if (now - reported >= progressInterval) {
          postMessage({ type: 'progress', id, ...progress(written) });
          reported = now;
        }
        if (await stopping()) {
          stopped = true;
          break;
        }
      }
      file.flush();
      if (!stopped) {
        postMessage({ type: 'progress', id, ...progress(written) });
      }
    } catch (error) {
      file.close();
      await folder.removeEntry(name).catch(() => {});
      throw error;
    }
    file.close();
  };
  // The file's lock is held while the file is open: the page removes it once the lock is free.
  await (navigator.locks ? navigator.locks.request(fileLockPrefix + name, write) : write());
  if (stopped) {
    postMessage({ type: 'cancelled', id, ...progress(written) });
    return null;
  }
  return written;
}

async function writeFile(job) {
  const { size, pull, end } = await openTable(job.seed, job.rolls);
  // A write that stops or fails before the table's end frees its slot here.
  const written = await writeParts(job, {
    pull,
    progress: (written) => ({ written, size }),
    shortBy: (written, length) => shortWrite(written + length, `of ${size} bytes`, size - written - length),
  }).finally(end);
  if (written !== null) {
    postMessage({ type: 'done', id: job.id, size });
  }
}

// The least a line of a roll takes in the CSV ("0,1,1,2" and CR LF).
const shortestCsvLine = 9;

async function writeCsv(job) {
  const { rolls, pull, rollsWritten, end } = await openCsv(job.seed, job.rolls);
  const size = await writeParts(job, {
    pull,
    progress: (written) => ({ written, rolled: rollsWritten(), rolls }),
    shortBy: (written, length, part) =>
      shortWrite(
        written + length,
        `bytes of the CSV, with ${rolls - rollsWritten()} rolls after that part`,
        part.length - length + (rolls - rollsWritten()) * shortestCsvLine,
      ),
  }).finally(end);
  if (size !== null) {
    postMessage({ type: 'done', id: job.id, size });
  }
}

// Rows by index: the table's own lines there, made from the roll `first * 10` on.
async function rows({ id, seed, rolls, first, count }) {
  const { pull } = await openTable(seed, rolls, { from: first * 10, to: (first + count) * 10 });
  const decoder = new TextDecoder('latin1');
  let text = '';
  for (let part = pull(); part !== null; part = pull()) {
    text += decoder.decode(part);
  }
  postMessage({ type: 'rows', id, first, lines: text.split(/(?<=\n)/) });
}

const countStep = 1_000_000; // rolls counted between two looks at the clock (about 1.5 ms)

async function count({ id, seed, rolls, from, to }) {
  const counting = await openCounts(seed, rolls, { from, to });
  try {
    await countAll(id, counting);
  } finally {
    counting.end();
  }
}

// Counts the rolls of `counting` (openCounts()'s) for the job `id`, and posts their counts.
async function countAll(id, counting) {
  const stopping = slices(id);
  let counted = 0;
  let reported = performance.now();
  while (counted < counting.rolls) {
    counted = counting.step(countStep);
    const now = performance.now();
    if (now - reported >= progressInterval) {
      postMessage({ type: 'progress', id, counted, rolls: counting.rolls });
      reported = now;
    }
    if (await stopping()) {
      postMessage({ type: 'cancelled', id, counted });
      return;
    }
  }
  postMessage({ type: 'counts', id, ...counting.counts() });
}

async function fit({ id, parts }) {
  postMessage({ type: 'fit', id, ...(await addParts(parts)), fairWays: await fairWays() });
}

// Reads the file through its stream and feeds each chunk to `check` (openCheck()'s or
// openCheckPart()'s), as the job `id`, looking at the job's messages between two chunks (a chunk is
// fed in a millisecond or so), and stops reading where the check has ended before the file's end
// (at a line that is no part of a table, or past a part's rows). Resolves to the bytes read, or to
// null where the job was cancelled (it then answers 'cancelled').
async function feedFile(id, file, check) {
  const stopping = slices(id);
  const reader = file.stream().getReader();
  const size = file.size;
  let read = 0;
  let reported = performance.now();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      read += value.length;
      const more = check.feed(value);
      const now = performance.now();
      if (now - reported >= progressInterval) {
        postMessage({ type: 'progress', id, read, size });
        reported = now;
      }
      if (await stopping()) {
        postMessage({ type: 'cancelled', id, read });
        return null;
      }
      if (!more) {
        break;
      }
    }
  } finally {
    reader.cancel().catch(() => {});
  }
  return read;
}

async function checkFile({ id, file, seed }) {
  const check = await openCheck(seed);
  // A check cancelled or failing before its finish frees its slot here.
  try {
    const read = await feedFile(id, file, check);
    if (read !== null) {
      const { status, verdict } = check.finish();
      postMessage({ type: 'check', id, status, verdict, read, size: file.size });
    }
  } finally {
    check.end();
  }
}

// The start of a file read to plan its check in parts: the header and the first rows, with room.
const planBytes = 65536;

async function checkPlan({ id, file, seed, parts }) {
  const start = new Uint8Array(await file.slice(0, planBytes).arrayBuffer());
  postMessage({ type: 'check-plan', id, ...(await planCheck(start, file.size, parts, seed)) });
}

async function checkPart({ id, file, seed, rolls, kind, from, to }) {
  const part = await openCheckPart(seed, rolls, { kind, from, to });
  // feedFile() reads on while the check takes whole chunks: past the part's rows it takes fewer.
  const check = { feed: (bytes) => part.feed(bytes) === bytes.length, finish: part.finish };
  try {
    const read = await feedFile(id, file, check);
    if (read !== null) {
      const { record, fault, notARow } = check.finish();
      postMessage({ type: 'check-part', id, record, fault: fault !== null, notARow: notARow !== null, read });
    }
  } finally {
    part.end();
  }
}

async function checkSum({ id, records }) {
  const { status, verdict } = await addCheckParts(records);
  postMessage({ type: 'check-sum', id, status, verdict });
}

// The reading of roll indexes, in the worker's one instance, made for the first where no job made
// it before.
let texts = null;

async function readRollIndex({ id, text }) {
  texts ??= tableTexts();
  postMessage({ type: 'roll-index', id, ...(await texts).readRollIndex(text) });
}

const jobs = {
  header,
  file: writeFile,
  csv: writeCsv,
  rows,
  counts: count,
  fit,
  'roll-index': readRollIndex,
  check: checkFile,
  'check-plan': checkPlan,
  'check-part': checkPart,
  'check-sum': checkSum,
};

// Each job's fields: what each must be, and how that is checked.
const text = ['a text', (value) => typeof value === 'string'];
const whole = ['a whole number from 0 up', (value) => Number.isSafeInteger(value) && value >= 0];
const jobId = [
  'a whole number from 0 up or a text',
  (value) => whole[1](value) || (typeof value === 'string' && value.length > 0 && value.length <= 1024),
];
const aFile = ['a file', (value) => value instanceof Blob];
const rollIndex = ['a whole number below 2^32', (value) => whole[1](value) && value < 2 ** 32];
// A file's fields: the table's texts, and where the file goes.
const fileFields = {
  id: jobId,
  seed: text,
  rolls: text,
  folder: [`"${tablesFolder}"`, (value) => value === tablesFolder],
  name: [
    'a file name (no folder)',
    (value) =>
      typeof value === 'string' &&
      value.length > 0 &&
      value.length <= 255 &&
      !/[/\\\0]/.test(value) &&
      value !== '.' &&
      value !== '..',
  ],
};
const fields = {
  header: { id: jobId, seed: text, rolls: text },
  file: fileFields,
  csv: fileFields,
  rows: { id: jobId, seed: text, rolls: text, first: whole, count: whole },
  counts: { id: jobId, seed: text, rolls: text, from: whole, to: whole },
  'roll-index': { id: jobId, text },
  check: { id: jobId, file: aFile, seed: text },
  'check-plan': {
    id: jobId,
    file: aFile,
    seed: text,
    parts: ['a whole number from 1 to 16', (value) => Number.isSafeInteger(value) && value >= 1 && value <= 16],
  },
  'check-part': {
    id: jobId,
    file: aFile,
    seed: text,
    rolls: text,
    kind: ['first or rows', (value) => value === 'first' || value === 'rows'],
    from: rollIndex,
    to: rollIndex,
  },
  'check-sum': {
    id: jobId,
    records: [
      'an array of arrays of numbers',
      (value) =>
        Array.isArray(value) &&
        value.length > 0 &&
        value.every((record) => Array.isArray(record) && record.every((number) => typeof number === 'number')),
    ],
  },
  cancel: { id: jobId },
  fit: {
    id: jobId,
    parts: [
      'an array of arrays of 36 whole numbers below 2^32',
      (value) =>
        Array.isArray(value) &&
        value.every(
          (pairs) =>
            Array.isArray(pairs) && pairs.length === 36 && pairs.every((count) => whole[1](count) && count < 2 ** 32),
        ),
    ],
  },
};

// What a job's fields must be together, beyond each alone: a check and what it says when it fails.
const together = {
  counts: [({ from, to }) => to >= from, ({ from, to }) => `to ${to} is below its from ${from}`],
};

function shown(value) {
  return typeof value === 'string' ? JSON.stringify(value.slice(0, 40)) : String(value);
}

// Why the job message `data` is refused, or null for a job this worker does.
function refusal(data) {
  if (typeof data !== 'object' || data === null || !Object.hasOwn(fields, data.type)) {
    return `the worker does no job of type ${shown(data?.type)}`;
  }
  const expected = fields[data.type];
  for (const [field, [what, check]] of Object.entries(expected)) {
    if (!Object.hasOwn(data, field)) {
      return `the worker refused a ${data.type} job without its ${field}`;
    }
    if (!check(data[field])) {
      return `the worker refused a ${data.type} job whose ${field} is ${shown(data[field])}, not ${what}`;
    }
  }
  const other = Object.keys(data).find((field) => field !== 'type' && !Object.hasOwn(expected, field));
  if (other !== undefined) {
    return `the worker refused a ${data.type} job with a field it does not know: ${other}`;
  }
  const [fits, why] = together[data.type] ?? [() => true];
  return fits(data) ? null : `the worker refused a ${data.type} job whose ${why(data)}`;
}

onmessage = async ({ data }) => {
  const refused = refusal(data);
  if (refused !== null) {
    postMessage({ type: 'error', id: data?.id, name: 'TypeError', message: refused });
    return;
  }
  if (data.type === 'cancel') {
    cancelled.add(data.id);
    if (!running.has(data.id)) {
      postMessage({ type: 'cancelled', id: data.id });
    }
    return;
  }
  running.add(data.id);
  try {
    await jobs[data.type](data);
  } catch (error) {
    const name = String(error?.name ?? 'Error');
    postMessage({ type: 'error', id: data.id, name, message: String(error?.message ?? error) });
  } finally {
    running.delete(data.id);
  }
};
