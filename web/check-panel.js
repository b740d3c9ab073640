// The panel "Check a table" (section #check): a file chosen or dropped, or text pasted, is checked
// by a worker of its own (table-worker.js's check job, which reads the file through its stream
// into the program's check), with progress and a Cancel button; the verdict, in the program's own
// words, goes into a live region. The seed field is for a source without a header (a CSV, rows
// alone). One check at a time: a new one stops the one running.

import { bytesText } from './bytes-text.js';
import { WorkerClient } from './worker-client.js';

// Makes the panel on the page's elements and shows it.
export function createCheckPanel() {
  const $ = (id) => document.getElementById(id);
  const panel = $('check');
  const drop = $('check-drop');
  const fileInput = $('check-file');
  const fileName = $('check-file-name');
  const fileButton = $('check-file-start');
  const textField = $('check-text');
  const textButton = $('check-text-start');
  const seedField = $('check-seed');
  const progressBox = $('check-progress-box');
  const progress = $('check-progress');
  const progressText = $('check-progress-text');
  const cancelButton = $('check-cancel');
  const verdict = $('check-verdict');

  let chosen = null; // the file chosen or dropped
  let job = null; // the check running: {client, size, button}

  function choose(file) {
    chosen = file;
    fileName.textContent = file ? `${file.name}, ${bytesText(file.size)}` : '';
    fileButton.disabled = !file;
  }

  function showProgress(read, size) {
    progress.max = Math.max(size, 1);
    progress.value = read;
    const percent = size ? Math.floor((read / size) * 100) : 100;
    progressText.textContent = `${bytesText(read)} of ${bytesText(size)} (${percent}%)`;
  }

  // Ends the check running, its worker told to stop first where it still reads (`stop`), and says
  // `message`; the focus, where it was on Cancel (hidden now), goes to the button that started it.
  function end(message, { stop = false } = {}) {
    const ended = job;
    job = null;
    const refocus = progressBox.contains(document.activeElement);
    if (stop) {
      ended.client.stop();
    } else {
      ended.client.end();
    }
    progressBox.hidden = true;
    verdict.textContent = message;
    if (refocus) {
      ended.button.focus();
    }
  }

  function start(source, button) {
    if (job) {
      end('', { stop: true });
    }
    const client = new WorkerClient();
    job = { client, size: source.size, button };
    const started = job;
    verdict.textContent = '';
    showProgress(0, source.size);
    progressBox.hidden = false;
    const onProgress = (data) => job === started && showProgress(data.read, data.size);
    client.request({ type: 'check', file: source, seed: seedField.value }, { onProgress }).promise.then(
      (data) => job === started && end(data.verdict),
      (error) => {
        if (job === started && error.name !== 'AbortError') {
          const stopped = error.name === 'WorkerError';
          end(`The check failed: ${stopped ? `the worker stopped (${error.message}).` : error.message}`);
        }
      },
    );
  }

  function cancel() {
    if (job) {
      end(`Cancelled after ${bytesText(progress.value)} of ${bytesText(job.size)}.`, { stop: true });
    }
  }

  fileInput.addEventListener('change', () => choose(fileInput.files[0] ?? null));
  fileButton.addEventListener('click', () => chosen && start(chosen, fileButton));
  // The text as typed or pasted, in UTF-8 (a text field gives its lines ended by LF).
  textButton.addEventListener('click', () => start(new Blob([textField.value]), textButton));
  cancelButton.addEventListener('click', cancel);
  drop.addEventListener('dragover', (event) => {
    if (event.dataTransfer?.types.includes('Files')) {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
    }
  });
  drop.addEventListener('drop', (event) => {
    const file = event.dataTransfer?.files[0];
    if (file) {
      event.preventDefault();
      choose(file);
      fileButton.focus();
    }
  });
  addEventListener('pagehide', () => job && end('', { stop: true }));
  panel.hidden = false;
}
