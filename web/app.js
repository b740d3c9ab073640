// The page: reads the seed and the number of rolls from its fields (or from its address, so that
// a link opens the same table), shows the header and every row (in a view that makes only the
// rows on the screen), counts how often each sum came up, and makes the whole table into a file
// for download, with progress and a way to cancel. Every table is made by a worker
// (table-worker.js) with the program's own code, so the page never waits on it.

import { createTableView } from './table-view.js';
import { showCounts } from './sum-chart.js';

const previewRows = 0; // the header only: the rows are in the view (table-view.js)
const tablesFolder = 'tables';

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

const workerUrl = new URL('table-worker.js', import.meta.url);
const previewWorker = new Worker(workerUrl, { type: 'module' });
const numberFormat = new Intl.NumberFormat('en');

let previewId = 0;
let pendingPreview = null; // {id, resolve, reject}
let shown = null; // the table shown: {seed, rolls, size, name, text}
let job = null; // the file being made: {worker, id, name, size}
let savedUrl = null;
let savedName = null; // the last finished file, kept for "save it again"

function bytesText(bytes) {
  const units = ['bytes', 'kB', 'MB', 'GB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    unit++;
  }
  return unit === 0 ? `${value} bytes` : `${value.toFixed(value < 10 ? 2 : 1)} ${units[unit]}`;
}

function tableAddress(seed, rolls, at) {
  const address = new URL(location.href);
  address.search = new URLSearchParams(at === undefined ? { seed, rolls } : { seed, rolls, at }).toString();
  address.hash = '';
  return address.href;
}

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
  summary.textContent = `The table's program could not be started: ${event.message ?? 'an error'}.`;
  result.hidden = false;
};

function requestPreview(seed, rolls) {
  if (pendingPreview) {
    pendingPreview.reject(new DOMException('replaced', 'AbortError'));
  }
  const id = ++previewId;
  return new Promise((resolve, reject) => {
    pendingPreview = { id, resolve, reject };
    previewWorker.postMessage({ type: 'preview', id, seed, rolls, rows: previewRows });
  });
}

// Shows the table for the texts `seed` and `rolls`; resolves once it is shown.
async function showTable(seed, rolls, at = 0) {
  let answer;
  try {
    answer = await requestPreview(seed, rolls);
  } catch (error) {
    if (error.name !== 'AbortError') {
      summary.textContent = `No table: ${error.message}`;
      result.hidden = false;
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
  if (size === 0) {
    summary.textContent = 'No table: the number of rolls is not positive, so the program prints nothing.';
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

async function tablesDirectory() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(tablesFolder, { create: true });
}

// Removes the files of earlier tables but `keep`; a file that another tab is writing is locked,
// and stays.
async function removeOldTables(keep) {
  try {
    const folder = await tablesDirectory();
    for await (const name of folder.keys()) {
      if (name !== keep) {
        await folder.removeEntry(name).catch(() => {});
      }
    }
  } catch {
    // No private file system (a private window, say): there is nothing to remove.
  }
}

// Removes the file of a cancelled job, once its worker has let go of it.
async function removeTable(name) {
  const folder = await tablesDirectory();
  for (let attempt = 0; attempt < 50; attempt++) {
    try {
      await folder.removeEntry(name);
      return;
    } catch (error) {
      if (error.name === 'NotFoundError') {
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

function showProgress(written, size) {
  progress.max = Math.max(size, 1);
  progress.value = written;
  const percent = size ? Math.floor((written / size) * 100) : 100;
  progressText.textContent = `${bytesText(written)} of ${bytesText(size)} (${percent}%)`;
}

function endJob(message) {
  $('progress-label').textContent = 'The file';
  job.worker.terminate();
  job = null;
  cancelButton.hidden = true;
  downloadButton.disabled = !shown || shown.size === 0;
  progressText.textContent = message;
}

async function startDownload() {
  if (job) {
    return;
  }
  if (!shown || shown.seed !== seedField.value || shown.rolls !== rollsField.value) {
    if (!(await showTable(seedField.value, rollsField.value)) || shown.size === 0) {
      return;
    }
  }
  const { seed, rolls, size, name } = shown;
  await removeOldTables(savedName);
  const fileName = `${Date.now()}-${Math.random().toString(36).slice(2)}-${name}`;
  const worker = new Worker(workerUrl, { type: 'module' });
  job = { worker, id: fileName, name, fileName, size };
  downloadButton.disabled = true;
  saved.hidden = true;
  progressBox.hidden = false;
  $('progress-label').textContent = 'Making the file';
  cancelButton.hidden = false;
  showProgress(0, size);
  worker.onmessage = ({ data }) => {
    if (!job || data.id !== job.id) {
      return;
    }
    if (data.type === 'progress') {
      showProgress(data.written, data.size);
    } else if (data.type === 'done') {
      const finished = job;
      endJob(`Done: ${bytesText(data.size)}.`);
      offerFile(finished);
    } else if (data.type === 'error') {
      const failed = job;
      endJob(`Failed: ${data.message}`);
      removeTable(failed.fileName);
    }
  };
  worker.onerror = (event) => {
    const failed = job;
    endJob(`Failed: ${event.message ?? 'the worker stopped'}`);
    removeTable(failed.fileName);
  };
  worker.postMessage({ type: 'file', id: fileName, seed, rolls, name: fileName });
  cancelButton.focus();
}

async function offerFile({ name, fileName }) {
  const folder = await tablesDirectory();
  const file = await (await folder.getFileHandle(fileName)).getFile();
  if (savedUrl) {
    URL.revokeObjectURL(savedUrl);
  }
  const previous = savedName;
  savedUrl = URL.createObjectURL(file);
  savedName = fileName;
  saveLink.href = savedUrl;
  saveLink.download = name;
  saveLink.textContent = `save ${name} again`;
  saved.hidden = false;
  saveLink.click();
  saveLink.focus();
  if (previous) {
    removeTable(previous);
  }
}

function cancelDownload() {
  if (!job) {
    return;
  }
  const cancelled = job;
  endJob(`Cancelled at ${bytesText(progress.value)} of ${bytesText(cancelled.size)}.`);
  removeTable(cancelled.fileName);
  downloadButton.focus();
}

async function copyPreview() {
  const text = view.shownText();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // No clipboard interface (a page served over plain http but from this machine): copy the
    // selected text instead.
    const selection = getSelection();
    selection.selectAllChildren($('view-rows'));
    document.execCommand('copy');
    selection.removeAllRanges();
  }
  copyButton.textContent = 'Copied';
  setTimeout(() => {
    copyButton.textContent = 'Copy the rows shown';
  }, 2000);
}

// The whole table's rows: a view (table-view.js) that asks a worker of its own for the rows in
// it, a "Go to roll" field, and the address's `at` (the roll whose row the view starts at), which
// the link and the address follow as the view moves.

const gotoForm = $('goto-form');
const gotoField = $('goto');
const rowsWorker = new Worker(workerUrl, { type: 'module' });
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
      const id = ++rowsId;
      rowsAsked.set(id, { resolve, reject });
      rowsWorker.postMessage({ type: 'rows', id, seed: viewed.seed, rolls: viewed.rolls, first, count });
    }),
  onMove: (first) => {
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
  const worker = new Worker(workerUrl, { type: 'module' });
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

form.addEventListener('submit', (event) => {
  event.preventDefault();
  history.replaceState(null, '', tableAddress(seedField.value, rollsField.value));
  showTable(seedField.value, rollsField.value);
});
downloadButton.addEventListener('click', startDownload);
gotoForm.addEventListener('submit', goToRoll);
countCancel.addEventListener('click', cancelCount);
cancelButton.addEventListener('click', cancelDownload);
copyButton.addEventListener('click', copyPreview);

$('needs-server').hidden = true;
form.hidden = false;
const parameters = new URLSearchParams(location.search);
if (parameters.has('seed') || parameters.has('rolls')) {
  seedField.value = parameters.get('seed') ?? '';
  rollsField.value = parameters.get('rolls') ?? '';
}
showTable(seedField.value, rollsField.value, rollIndex(parameters.get('at') ?? '') ?? 0);
removeOldTables(null);
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
