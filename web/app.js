// The page: reads the seed and the number of rolls from its fields (or from its address, so that
// a link opens the same table), shows the header and every row (in a view that makes only the
// rows on the screen), counts how often each sum came up, and makes the whole table into a file
// for download, with progress and a way to cancel. Every table is made by a worker
// (table-worker.js) with the program's own code, so the page never waits on it. The files that
// downloads are made from are kept by table-files.js.

import { bytesText } from './bytes-text.js';
import { startTableWorker } from './page-version.js';
import { showCounts } from './sum-chart.js';
import { createTableView } from './table-view.js';
import {
  newTableFile,
  removeTable,
  removeTables,
  storageRefusal,
  tablesDirectory,
  tablesFolder,
  tablesSize,
} from './table-files.js';

const previewRows = 0; // the header only: the rows are in the view (table-view.js)

const $ = (id) => document.getElementById(id);
const form = $('table-form');
const seedField = $('seed');
const rollsField = $('rolls');
const result = $('result');
const summary = $('summary');
const preview = $('preview');
const downloadButton = $('download');
const copyButton = $('copy');
const link = $('link');
const progressBox = $('progress-box');
const progress = $('progress');
const progressText = $('progress-text');
const cancelButton = $('cancel');
const saved = $('saved');
const saveLink = $('save');
const storageBox = $('storage');
const storageText = $('storage-text');
const freeButton = $('free-storage');

const numberFormat = new Intl.NumberFormat('en');

let previewWorker = null;
let previewId = 0;
let pendingPreview = null; // {id, resolve, reject}
let shown = null; // the table shown: {seed, rolls, size, name, text}
let job = null; // the file being made, from the click on: {worker, id, name, fileName, size}
let savedUrl = null;
let savedName = null; // the file offered by "save it again"

function tableAddress(seed, rolls, at) {
  const address = new URL(location.href);
  address.search = new URLSearchParams(at === undefined ? { seed, rolls } : { seed, rolls, at }).toString();
  address.hash = '';
  return address.href;
}

// The worker that makes previews, started again after a failure.
function startPreviewWorker() {
  previewWorker = startTableWorker();
  previewWorker.onmessage = ({ data }) => {
    if (!pendingPreview || data.id !== pendingPreview.id) {
      return; // an answer to a request that a later one replaced
    }
    const { resolve, reject } = pendingPreview;
    pendingPreview = null;
    if (data.type === 'error') {
      reject(new Error(data.message));
    } else {
      resolve(data);
    }
  };
  previewWorker.onerror = (event) => {
    event.preventDefault();
    previewWorker.terminate();
    previewWorker = null;
    if (pendingPreview) {
      pendingPreview.reject(new Error(`the table's program stopped: ${event.message || 'it could not be started'}.`));
      pendingPreview = null;
    }
  };
}
startPreviewWorker();

function requestPreview(seed, rolls) {
  if (pendingPreview) {
    pendingPreview.reject(new DOMException('replaced', 'AbortError'));
  }
  if (!previewWorker) {
    startPreviewWorker();
  }
  const id = ++previewId;
  return new Promise((resolve, reject) => {
    pendingPreview = { id, resolve, reject };
    previewWorker.postMessage({ type: 'preview', id, seed, rolls, rows: previewRows });
  });
}

// Takes the table shown away, with what acts on it, after an input that gives none.
function clearTable(message) {
  shown = null;
  preview.textContent = '';
  summary.textContent = message;
  link.hidden = true;
  link.href = './';
  downloadButton.disabled = true;
  copyButton.disabled = true;
  hideRows();
  result.hidden = false;
}

// Shows the table for the texts `seed` and `rolls`; resolves once it is shown.
async function showTable(seed, rolls, at = 0) {
  let answer;
  try {
    answer = await requestPreview(seed, rolls);
  } catch (error) {
    if (error.name !== 'AbortError') {
      clearTable(`No table: ${error.message}`);
    }
    return false;
  }
  const { size, text, whole } = answer;
  const [seedLine = '', rollsLine = ''] = text.split('\n', 2);
  const seedValue = seedLine.split(' = ')[1] ?? '';
  const rollValue = rollsLine.split(' = ')[1] ?? '';
  shown = { seed, rolls, size, text, name: `dice-${seedValue}-${rollValue}.txt` };
  preview.textContent = text;
  link.href = tableAddress(seed, rolls);
  showRows(seed, rolls, size === 0 ? 0 : Number(rollValue), at);
  link.hidden = false;
  if (size === 0) {
    summary.textContent =
      'No table: the number of rolls reads as 0 or less (one that does not start with digits reads ' +
      'as 0), so the program prints nothing.';
  } else {
    const rows = Number(rollValue) / 10;
    summary.textContent =
      `Seed ${seedValue}, ${numberFormat.format(Number(rollValue))} rolls: ` +
      `${numberFormat.format(rows)} ${rows === 1 ? 'row' : 'rows'}, ${bytesText(size)}. ` +
      'Every row is below; the download holds them all in one file.';
  }
  downloadButton.disabled = size === 0 || job !== null;
  copyButton.disabled = size === 0;
  result.hidden = false;
  return true;
}

// Shows how much the page's table files take in this browser, with the button that frees it.
async function showStorage() {
  const { own, others } = await tablesSize();
  storageBox.hidden = own + others === 0;
  storageText.textContent =
    `The page keeps ${bytesText(own + others)} of table files in this browser` +
    (others ? ` (${bytesText(others)} of them for its other open tabs, which keep theirs)` : '') +
    '.';
}

// Takes back the file offered for "save it again", and removes it.
async function withdrawFile() {
  saved.hidden = true;
  if (savedUrl) {
    URL.revokeObjectURL(savedUrl);
    savedUrl = null;
  }
  const name = savedName;
  savedName = null;
  if (name) {
    await removeTable(name);
  }
}

async function freeStorage() {
  await withdrawFile();
  await removeTables(job?.fileName ?? null);
  await showStorage();
}

function showProgress(written, size) {
  progress.max = Math.max(size, 1);
  progress.value = written;
  const percent = size ? Math.floor((written / size) * 100) : 100;
  progressText.textContent = `${bytesText(written)} of ${bytesText(size)} (${percent}%)`;
}

// Ends the job: its worker, its file unless `keep`, and the progress shown. `message` says how it
// ended; `bar` is where the progress bar is left.
function endJob(message, { keep = false, bar = progress.value } = {}) {
  const ended = job;
  job = null;
  ended.worker?.terminate();
  if (!keep && ended.fileName) {
    removeTable(ended.fileName).then(showStorage);
  }
  $('progress-label').textContent = 'The file';
  cancelButton.hidden = true;
  downloadButton.disabled = !shown || shown.size === 0;
  progress.value = bar;
  progressText.textContent = message;
  return ended;
}

// What to say when making the file failed with `error` ({name, message}).
function failureText(error) {
  const refusal = storageRefusal(error);
  return refusal ? `Failed: ${refusal}` : `Failed: ${error.message}`;
}

// Makes the file of the table that the fields give and offers it. The job is taken at once, so
// that a second click (or Enter held down) while the first is starting does nothing.
async function startDownload() {
  if (job) {
    return;
  }
  job = { worker: null, fileName: null, size: 0 };
  const started = job;
  downloadButton.disabled = true;
  try {
    const seed = seedField.value;
    const rolls = rollsField.value;
    history.replaceState(null, '', tableAddress(seed, rolls));
    if (!shown || shown.seed !== seed || shown.rolls !== rolls) {
      if (!(await showTable(seed, rolls)) || shown.size === 0 || job !== started) {
        if (job === started) {
          job = null;
          downloadButton.disabled = !shown || shown.size === 0;
        }
        return;
      }
    }
    await withdrawFile();
    if (job !== started) {
      return; // cancelled meanwhile
    }
    const { size, name } = shown;
    const fileName = await newTableFile(name);
    const worker = startTableWorker();
    Object.assign(job, { worker, id: fileName, name, fileName, size });
    progressBox.hidden = false;
    $('progress-label').textContent = 'Making the file';
    cancelButton.hidden = false;
    showProgress(0, size);
    worker.onmessage = ({ data }) => {
      if (job !== started || data.id !== started.id) {
        return;
      }
      if (data.type === 'progress') {
        showProgress(data.written, data.size);
      } else if (data.type === 'done') {
        endJob(`Done: ${bytesText(data.size)}.`, { keep: true });
        offerFile(started);
      } else if (data.type === 'error') {
        endJob(failureText(data), { bar: 0 });
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (job === started) {
        endJob(`Failed: the worker stopped (${event.message || 'an error'}).`, { bar: 0 });
      }
    };
    worker.postMessage({ type: 'file', id: fileName, seed, rolls, folder: tablesFolder, name: fileName });
    cancelButton.focus();
  } catch (error) {
    if (job === started) {
      endJob(failureText(error), { bar: 0 });
      progressBox.hidden = false;
    }
  }
}

// Offers the finished file `fileName` for download under `name`, and starts the download.
async function offerFile({ name, fileName }) {
  try {
    const folder = await tablesDirectory();
    const file = await (await folder.getFileHandle(fileName)).getFile();
    await withdrawFile();
    savedUrl = URL.createObjectURL(file);
    savedName = fileName;
    saveLink.href = savedUrl;
    saveLink.download = name;
    saveLink.textContent = `save ${name} again`;
    saved.hidden = false;
    saveLink.click();
    saveLink.focus();
  } catch (error) {
    progressText.textContent = failureText(error);
    removeTable(fileName);
  }
  showStorage();
}

function cancelDownload() {
  if (!job) {
    return;
  }
  endJob(`Cancelled at ${bytesText(progress.value)} of ${bytesText(job.size)}.`, { bar: 0 });
  downloadButton.focus();
}

// Copies the rows shown, and says whether that worked.
async function copyPreview() {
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

// The whole table's rows: a view (table-view.js) that asks a worker of its own for the rows in
// it, a "Go to roll" field, and the address's `at` (the roll whose row the view starts at), which
// the link and the address follow as the view moves.

const gotoForm = $('goto-form');
const gotoField = $('goto');
const rowsWorker = startTableWorker();
let rowsId = 0;
const rowsAsked = new Map(); // id: {resolve, reject}
let viewed = null; // the table in the view: {seed, rolls}
let addressTimer = null;

rowsWorker.onmessage = ({ data }) => {
  const asked = rowsAsked.get(data.id);
  rowsAsked.delete(data.id);
  if (data.type === 'error') {
    asked?.reject(new Error(data.message));
  } else {
    asked?.resolve(data.lines);
  }
};

const view = createTableView({
  container: $('view'),
  rows: $('view-rows'),
  space: $('view-space'),
  position: $('view-position'),
  fetchRows: (first, count) =>
    new Promise((resolve, reject) => {
      if (!viewed) {
        reject(new Error('no table is shown'));
        return;
      }
      const id = ++rowsId;
      rowsAsked.set(id, { resolve, reject });
      rowsWorker.postMessage({ type: 'rows', id, seed: viewed.seed, rolls: viewed.rolls, first, count });
    }),
  onMove: (first) => {
    if (!viewed) {
      return;
    }
    const href = tableAddress(viewed.seed, viewed.rolls, first > 0 ? first * 10 : undefined);
    link.href = href;
    clearTimeout(addressTimer);
    addressTimer = setTimeout(() => history.replaceState(null, '', href), 300);
  },
});

// A roll index as the "Go to roll" field and `at` take it: digits alone (blanks around them
// allowed); null for anything else.
function rollIndex(text) {
  return /^\s*\d+\s*$/.test(text) ? Number(text) : null;
}

// Shows the rows of the table of the texts `seed` and `rolls`, whose rounded count is `total` (0:
// none), from the row that holds roll `at`, and counts its sums.
function showRows(seed, rolls, total, at) {
  viewed = { seed, rolls };
  view.show(total / 10, Math.floor(at / 10));
  if (view.first > 0) {
    link.href = tableAddress(seed, rolls, view.first * 10);
  }
  $('view').hidden = total === 0;
  gotoForm.hidden = total === 0;
  startCount(seed, rolls, total);
}

// Takes the rows and the count away, with the table they belong to.
function hideRows() {
  viewed = null;
  $('view').hidden = true;
  gotoForm.hidden = true;
  stopCount();
  countResult.replaceChildren();
  countStatus.textContent = '';
  $('counts').hidden = true;
}

function goToRoll(event) {
  event.preventDefault();
  const at = rollIndex(gotoField.value);
  if (at === null) {
    $('view-position').textContent = 'Give a roll index: a whole number from 0.';
    return;
  }
  view.goTo(Math.floor(at / 10));
}

// How often each sum came up: counted over the whole table in a worker of its own (ended by
// Cancel, or by another table), shown by sum-chart.js.

const countBox = $('count-progress-box');
const countProgress = $('count-progress');
const countText = $('count-progress-text');
const countCancel = $('count-cancel');
const countStatus = $('count-status');
const countResult = $('count-result');
let counting = null; // {worker, id}
let countId = 0;

function stopCount() {
  counting?.worker.terminate();
  counting = null;
  countBox.hidden = true;
}

function startCount(seed, rolls, total) {
  stopCount();
  countResult.replaceChildren();
  countStatus.textContent = '';
  $('counts').hidden = total === 0;
  if (total === 0) {
    return;
  }
  const worker = startTableWorker();
  const id = ++countId;
  counting = { worker, id };
  countProgress.max = total;
  countProgress.value = 0;
  countText.textContent = '';
  countBox.hidden = false;
  worker.onmessage = ({ data }) => {
    if (!counting || data.id !== counting.id) {
      return;
    }
    if (data.type === 'progress') {
      countProgress.value = data.counted;
      countText.textContent = `${numberFormat.format(data.counted)} of ${numberFormat.format(data.rolls)} rolls`;
    } else if (data.type === 'counts') {
      stopCount();
      countStatus.textContent = `All ${numberFormat.format(data.rolls)} rolls counted.`;
      showCounts(countResult, data);
    } else {
      stopCount();
      countStatus.textContent = `The count failed: ${data.message}`;
    }
  };
  worker.onerror = (event) => {
    stopCount();
    countStatus.textContent = `The count failed: ${event.message ?? 'the worker stopped'}`;
  };
  worker.postMessage({ type: 'counts', id, seed, rolls });
}

function cancelCount() {
  if (!counting) {
    return;
  }
  const counted = countProgress.value;
  stopCount();
  countStatus.textContent = `Cancelled after ${numberFormat.format(counted)} of ${numberFormat.format(countProgress.max)} rolls.`;
}

// The text of a link's value as a field holds it: a line break, which a text field drops, becomes
// a blank, which ends a number as the line break does for the program.
function fieldText(value) {
  return value.replace(/\r\n|[\r\n]/g, ' ');
}

form.addEventListener('submit', async (event) => {
  event.preventDefault();
  history.replaceState(null, '', tableAddress(seedField.value, rollsField.value));
  if (await showTable(seedField.value, rollsField.value)) {
    summary.scrollIntoView({ block: 'nearest' });
  }
});
downloadButton.addEventListener('click', startDownload);
gotoForm.addEventListener('submit', goToRoll);
countCancel.addEventListener('click', cancelCount);
cancelButton.addEventListener('click', cancelDownload);
copyButton.addEventListener('click', copyPreview);
freeButton.addEventListener('click', freeStorage);
addEventListener('pagehide', () => {
  if (job) {
    endJob('Cancelled: the page was left.', { bar: 0 });
  }
  withdrawFile();
});

$('needs-server').hidden = true;
form.hidden = false;
const parameters = new URLSearchParams(location.search);
if (parameters.has('seed') || parameters.has('rolls')) {
  seedField.value = fieldText(parameters.get('seed') ?? '');
  rollsField.value = fieldText(parameters.get('rolls') ?? '');
}
showTable(seedField.value, rollsField.value, rollIndex(parameters.get('at') ?? '') ?? 0);
removeTables().then(showStorage);
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') {
    removeTables(savedName ?? job?.fileName ?? null).then(showStorage);
  }
});
