// The page: reads the seed and the number of rolls from its fields (or from its address, so that
// a link opens the same table), shows the table's header and summary, every row (in a view that
// makes only the rows on the screen, table-view.js) with a "Go to roll" field, and copies the rows
// shown. Every table is made by a worker (table-worker.js) with the program's own code, so the
// page never waits on it. Beside it: the address and the link (table-address.js), the download
// of the whole table and the storage line (download-job.js), and the count of the sums
// (counts-panel.js); and the check of a table handed to you (check-panel.js).

import { bytesText } from './bytes-text.js';
import { createCheckPanel } from './check-panel.js';
import { createCountsPanel } from './counts-panel.js';
import { createDownloadJob } from './download-job.js';
import { createGoToRoll } from './go-to-roll.js';
import { createTableAddress, readAddress, rollIndexReading } from './table-address.js';
import { createTablePrint, printLimit } from './table-print.js';
import { createTableView } from './table-view.js';
import { WorkerClient } from './worker-client.js';

const $ = (id) => document.getElementById(id);
const form = $('table-form');
const seedField = $('seed');
const rollsField = $('rolls');
const result = $('result');
const summary = $('summary');
const preview = $('preview');
const copyButton = $('copy');

const numberFormat = new Intl.NumberFormat('en');

let shown = null; // the table shown: {seed, rolls, size, name, text}

// The address and the "Link to this table" (table-address.js), which follow the table shown.
const address = createTableAddress();

// The worker that makes the header of each table shown (worker-client.js); a table asked for
// replaces the one asked for before it, whose answer is then given up.
const headers = new WorkerClient().start();
let headerAsked = 0;

// The header worker's reading of `text` as a roll's index (table-worker.js's roll-index job): a
// promise of {roll, digits} or {fault}.
function readRoll(text) {
  return headers.request({ type: 'roll-index', text }).promise;
}

// Takes the table shown away, with what acts on it, after an input that gives none.
function clearTable(message) {
  shown = null;
  preview.textContent = '';
  summary.textContent = message;
  summary.classList.remove('printed-in-part');
  address.hideLink();
  download.tableShown(null);
  copyButton.disabled = true;
  hideRows();
  result.hidden = false;
}

// How the number of rolls read where its text names a number past the 32-bit range (the header's
// `countWrapped`, from the program's reading): wrapped around 2^32, to `countRead`.
const largestTable = 'The largest table has 2,147,483,647 rolls.';
function wrappedCount(countRead) {
  return (
    'the number of rolls lies past the 32-bit range that the program reads it in (-2,147,483,648 ' +
    `to 2,147,483,647): it wraps around 2^32 as the program reads it, and reads as ` +
    numberFormat.format(countRead)
  );
}

// Shows the table for the texts `seed` and `rolls`, its rows from the row that holds the roll
// `at` (null: from the start, no row marked); resolves once it is shown.
async function showTable(seed, rolls, at = null) {
  const asked = ++headerAsked;
  let answer;
  try {
    answer = await headers.request({ type: 'header', seed, rolls }).promise;
  } catch (error) {
    if (asked === headerAsked) {
      clearTable(
        error.name === 'WorkerError'
          ? `No table: the table's program stopped: ${error.message}.`
          : `No table: ${error.message}`,
      );
    }
    return false;
  }
  if (asked !== headerAsked) {
    return false; // a later table was asked for meanwhile
  }
  const { size, text, seedRead: seedValue, total } = answer;
  shown = { seed, rolls, size, text, name: `dice-${seedValue}-${total}.txt` };
  preview.textContent = text;
  showRows(seed, rolls, total, at);
  tablePrint.show(seed, rolls, text, total / 10, view.first);
  askedRoll = total === 0 || at === null ? null : Math.min(at, total - 1);
  const { countRead, countWrapped } = answer;
  // A table larger than a print holds only some of its rows there (table-print.js), which the
  // print's note says: style.css leaves out the sentence that says every row is below.
  summary.classList.toggle('printed-in-part', total / 10 > printLimit);
  address.showLink(seed, rolls, linkedRoll(view.first), size > 0);
  if (size === 0) {
    summary.textContent = countWrapped
      ? `No table: ${wrappedCount(countRead)}, 0 or less, so the program prints nothing. ${largestTable}`
      : `No table: the number of rolls reads as ${numberFormat.format(countRead)}, 0 or less ` +
        '(one that does not start with digits reads as 0), so the program prints nothing.';
  } else {
    const rows = total / 10;
    const all = document.createElement('span');
    all.className = 'all-rows';
    all.textContent = 'Every row is below; the download holds them all in one file.';
    summary.replaceChildren(
      `Seed ${seedValue}, ${numberFormat.format(total)} rolls: ` +
        `${numberFormat.format(rows)} ${rows === 1 ? 'row' : 'rows'}, ${bytesText(size)}. ` +
        (countWrapped ? `Note: ${wrappedCount(countRead)}. ${largestTable} ` : ''),
      all,
    );
  }
  download.tableShown(shown);
  copyButton.disabled = size === 0;
  result.hidden = false;
  return true;
}

// Copies the rows shown, and says whether that worked.
async function copyRows() {
  const text = view.shownText();
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch {
    // No clipboard interface (a page served over plain http but from this machine): copy the
    // selected text instead.
    const selection = getSelection();
    selection.selectAllChildren($('view-rows'));
    try {
      copied = document.execCommand('copy');
    } catch {
      copied = false;
    }
    if (copied) {
      selection.removeAllRanges();
    }
  }
  copyButton.textContent = copied ? 'Copied' : 'Not copied: the rows are selected, copy them with the keyboard';
  setTimeout(() => {
    copyButton.textContent = 'Copy the rows shown';
  }, copied ? 2000 : 6000);
}

// The download of the whole table (download-job.js), of the table that the fields give: the
// address is made that table's, and the table shown first where it is not.
const download = createDownloadJob({
  fieldsTable: async () => {
    const seed = seedField.value;
    const rolls = rollsField.value;
    address.write(seed, rolls);
    if (!shown || shown.seed !== seed || shown.rolls !== rolls) {
      if (!(await showTable(seed, rolls))) {
        return null;
      }
    }
    return shown;
  },
});

// The whole table's rows: a view (table-view.js) that asks a worker of its own for the rows in
// it, a "Go to roll" field, and the address's `at` (the roll whose row the view starts at), which
// the link and the address follow as the view moves.

const gotoForm = $('goto-form');
const gotoField = $('goto');
const rowsClient = new WorkerClient().start();
let viewed = null; // the table in the view: {seed, rolls}

// How often each sum came up in the table in the view (counts-panel.js).
const counts = createCountsPanel();
// The table as the page prints it: its rows from the view's on (table-print.js).
const tablePrint = createTablePrint();

const view = createTableView({
  container: $('view'),
  rows: $('view-rows'),
  space: $('view-space'),
  position: $('view-position'),
  fetchRows: async (first, count) => {
    if (!viewed) {
      throw new Error('no table is shown');
    }
    const { seed, rolls } = viewed;
    return (await rowsClient.request({ type: 'rows', seed, rolls, first, count }).promise).lines;
  },
  onMove: (first) => {
    if (!viewed) {
      return;
    }
    address.follow(viewed.seed, viewed.rolls, linkedRoll(first), false);
    tablePrint.follow(first);
  },
});
const goTo = createGoToRoll({
  form: gotoForm,
  field: gotoField,
  message: $('goto-error'),
  view,
  readRoll,
  onGo: (roll) => {
    askedRoll = roll;
    address.follow(viewed.seed, viewed.rolls, roll, true);
  },
});

// The roll last asked for, by the address's `at` or "Go to roll" (null: none). While its row is on
// the screen, the address and the link name that roll (the view's first row may lie before it, on
// the table's last screen), so that a shared link marks the same row; once the view has moved it
// off the screen, they name the view's first row (none at the table's start: no row is marked).
let askedRoll = null;
const linkedRoll = (first) =>
  askedRoll !== null && view.holds(Math.floor(askedRoll / 10)) ? askedRoll : first === 0 ? null : first * 10;

// Shows the rows of the table of the texts `seed` and `rolls`, whose rounded count is `total` (0:
// none), from the row that holds roll `at` (null: from the start), marking it, and counts its sums.
function showRows(seed, rolls, total, at) {
  viewed = { seed, rolls };
  view.show(total / 10, at === null ? 0 : Math.floor(at / 10), at !== null);
  $('view').hidden = total === 0;
  gotoForm.hidden = total === 0;
  goTo.tableShown(total);
  counts.show(seed, rolls, total);
}

// Takes the rows and the count away, with the table they belong to.
function hideRows() {
  viewed = null;
  $('view').hidden = true;
  gotoForm.hidden = true;
  goTo.tableShown(0);
  counts.hide();
  tablePrint.hide();
}

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  address.write(seedField.value, rollsField.value);
  if (await showTable(seedField.value, rollsField.value)) {
    summary.scrollIntoView({ block: 'nearest' });
  }
});
copyButton.addEventListener('click', copyRows);

$('needs-server').hidden = true;
form.hidden = false;
createCheckPanel();
const opened = readAddress();
if (opened.seed !== null) {
  seedField.value = opened.seed;
  rollsField.value = opened.rolls;
}
// The address's `at`, read as "Go to roll" reads a roll: the roll to open at, or why it names none.
let at = null;
let refused = null;
if (opened.at !== null) {
  const read = await readRoll(opened.at).then(rollIndexReading, () => ({}));
  at = read.roll === undefined ? null : Number(read.roll);
  refused = read.error === undefined ? null : { text: opened.at, error: read.error };
}
showTable(seedField.value, rollsField.value, at).then((done) => {
  if (refused === null) {
    return;
  }
  // An `at` that names no roll: the rows are shown from the start, the field says why, and the
  // address loses it, so that it is not kept, or shared, for a place it does not give.
  address.write(seedField.value, rollsField.value);
  if (done && shown?.size > 0) {
    goTo.refuseAddress(refused.text, refused.error);
  }
});
