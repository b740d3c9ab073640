// The download of the whole table: the button "Download the whole table" makes the table into a
// file in a worker of its own (table-worker.js writes it into the private file system that
// table-files.js keeps), with progress and a Cancel button, then offers the file, and keeps
// offering it ("save it again") until another file or the tab's end withdraws it. "Download CSV"
// does the same with the table as comma-separated values, whose progress is counted in rolls (its
// size is known only at its end). One job at a time, of either kind, claimed on the click. Also
// the storage line: how much the page's table files take in this browser, with the button that
// frees it.

import { bytesText } from './bytes-text.js';
import {
  newTableFile,
  removeTable,
  removeTables,
  storageRefusal,
  tablesDirectory,
  tablesFolder,
  tablesSize,
} from './table-files.js';
import { WorkerClient } from './worker-client.js';

const numberFormat = new Intl.NumberFormat('en');

// What to say when making the file failed with `error` ({name, message}).
function failureText(error) {
  const refusal = storageRefusal(error);
  return refusal ? `Failed: ${refusal}` : `Failed: ${error.message}`;
}

// Makes the download on the page's elements. `fieldsTable()` resolves to the table that the
// fields give, once it is shown ({seed, rolls, size, name}: the texts of the seed and the rolls,
// the file's size and name), or to null where none could be shown. Returns what the page tells
// the download: `tableShown(table)`, the table shown now (null: none), which the button downloads.
export function createDownloadJob({ fieldsTable }) {
  const $ = (id) => document.getElementById(id);
  const downloadButton = $('download');
  const csvButton = $('download-csv');
  const progressBox = $('progress-box');
  const progressLabel = $('progress-label');
  const progress = $('progress');
  const progressText = $('progress-text');
  const cancelButton = $('cancel');
  const saved = $('saved');
  const saveLink = $('save');
  const storageBox = $('storage');
  const storageText = $('storage-text');
  const freeButton = $('free-storage');

  let shown = null; // the table shown: {seed, rolls, size, name}
  let job = null; // the file being made, from the click on: {kind, client, name, fileName, size}
  let savedUrl = null;
  let savedName = null; // the file offered by "save it again"

  // The buttons download the table shown, if it has rolls, once no file is being made.
  function updateButton() {
    downloadButton.disabled = job !== null || !shown || shown.size === 0;
    csvButton.disabled = downloadButton.disabled;
  }

  let kept = { own: 0, others: 0 }; // the table files found, but the one being made

  // Says how much the page's table files take in this browser: those found when they were last
  // looked at, and the one being made with the bytes written so far (its worker has it open, so
  // the browser may not tell its size, and it grows).
  function storageLine() {
    const making = job?.written ?? 0;
    const { own, others } = kept;
    storageBox.hidden = own + others + making === 0;
    const parts = [
      making ? `${bytesText(making)} of them in the file being made` : '',
      others ? `${bytesText(others)} of them for its other open tabs, which keep theirs` : '',
    ].filter((part) => part);
    storageText.textContent =
      `The page keeps ${bytesText(own + others + making)} of table files in this browser` +
      (parts.length ? ` (${parts.join('; ')})` : '') +
      '.';
  }

  // Looks at how much the page's table files take in this browser, and says it, with the button
  // that frees it.
  async function showStorage() {
    kept = await tablesSize(job?.fileName ?? null);
    storageLine();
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
    job.written = written;
    storageLine();
    progress.max = Math.max(size, 1);
    progress.value = written;
    const percent = size ? Math.floor((written / size) * 100) : 100;
    progressText.textContent = `${bytesText(written)} of ${bytesText(size)} (${percent}%)`;
  }

  // The progress of a CSV, in rolls: `rolled` of `rolls` written, in `written` bytes; before the
  // worker's first answer, with `rolls` not known yet (0), just that it starts.
  function showCsvProgress(written, rolled, rolls) {
    job.written = written;
    storageLine();
    progress.max = Math.max(rolls, 1);
    progress.value = rolled;
    const percent = Math.floor((rolled / Math.max(rolls, 1)) * 100);
    progressText.textContent = rolls
      ? `${numberFormat.format(rolled)} of ${numberFormat.format(rolls)} rolls (${percent}%), ${bytesText(written)}`
      : 'Starting';
  }

  // Ends the job: its worker (told to stop first, where it may be writing: `stop`), its file
  // unless `keep`, and the progress shown. `message` says how it ended; `bar` is where the progress
  // bar is left.
  function endJob(message, { keep = false, stop = false, bar = progress.value } = {}) {
    const ended = job;
    job = null;
    const gone = !ended.client ? Promise.resolve() : stop ? ended.client.stop() : Promise.resolve(ended.client.end());
    if (!keep && ended.fileName) {
      gone.then(() => removeTable(ended.fileName)).then(showStorage);
    }
    progressLabel.textContent = 'The file';
    cancelButton.hidden = true;
    updateButton();
    progress.value = bar;
    progressText.textContent = message;
    return ended;
  }

  // Makes the file of the table that the fields give, its text or (`kind` 'csv') its CSV, and
  // offers it. The job is taken at once, so that a second click (or Enter held down) while the
  // first is starting does nothing.
  async function startDownload(kind) {
    if (job) {
      return;
    }
    job = { kind, client: null, fileName: null, size: 0 };
    const started = job;
    updateButton();
    try {
      const table = await fieldsTable();
      if (!table || table.size === 0 || job !== started) {
        if (job === started) {
          job = null;
          updateButton();
        }
        return;
      }
      await withdrawFile();
      if (job !== started) {
        return; // cancelled meanwhile
      }
      const { seed, rolls, size } = table;
      // The CSV's name is the text's, dice-SEED-ROLLS, with its own extension.
      const name = kind === 'csv' ? table.name.replace(/\.txt$/, '.csv') : table.name;
      const fileName = await newTableFile(name);
      const client = new WorkerClient();
      Object.assign(job, { client, name, fileName, size, written: 0 });
      showStorage();
      progressBox.hidden = false;
      progressLabel.textContent = kind === 'csv' ? 'Making the CSV file' : 'Making the file';
      cancelButton.hidden = false;
      if (kind === 'csv') {
        showCsvProgress(0, 0, 0);
      } else {
        showProgress(0, size);
      }
      const onProgress = (data) => {
        if (job !== started) {
          return;
        }
        if (kind === 'csv') {
          started.rolled = data.rolled;
          showCsvProgress(data.written, data.rolled, data.rolls);
        } else {
          showProgress(data.written, data.size);
        }
      };
      const message = { type: kind === 'csv' ? 'csv' : 'file', seed, rolls, folder: tablesFolder, name: fileName };
      client.request(message, { onProgress }).promise.then(
        (data) => {
          if (job === started) {
            endJob(`Done: ${bytesText(data.size)}.`, { keep: true });
            offerFile(started);
          }
        },
        (error) => {
          if (job !== started || error.name === 'AbortError') {
            return;
          }
          const stopped = error.name === 'WorkerError';
          endJob(stopped ? `Failed: the worker stopped (${error.message}).` : failureText(error), { bar: 0 });
        },
      );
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
    const csv = job.kind === 'csv';
    const at = csv
      ? `${numberFormat.format(job.rolled ?? 0)} rolls`
      : `${bytesText(progress.value)} of ${bytesText(job.size)}`;
    endJob(`Cancelled at ${at}.`, { bar: 0, stop: true });
    (csv ? csvButton : downloadButton).focus();
  }

  downloadButton.addEventListener('click', () => startDownload('text'));
  csvButton.addEventListener('click', () => startDownload('csv'));
  cancelButton.addEventListener('click', cancelDownload);
  freeButton.addEventListener('click', freeStorage);
  addEventListener('pagehide', () => {
    if (job) {
      endJob('Cancelled: the page was left.', { bar: 0, stop: true });
    }
    withdrawFile();
  });
  // The files of this tab that it no longer offers, and those of closed tabs, go when the page
  // opens and whenever it is seen again.
  removeTables().then(showStorage);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') {
      removeTables(savedName ?? job?.fileName ?? null).then(showStorage);
    }
  });

  return {
    tableShown(table) {
      shown = table;
      updateButton();
    },
  };
}
