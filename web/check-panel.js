// The panel "Check a table" (section #check): a file chosen or dropped, or text pasted, is checked
// by a worker of its own (table-worker.js's check job, which reads the file through its stream
// into the program's check), with progress and a Cancel button; the verdict, in the program's own
// words, goes into a live region. The seed field is for a source without a header (a CSV, rows
// alone). One check at a time: a new one stops the one running.
//
// A large file of the program's text is checked in parts on workers side by side, as many as the
// browser reports processors (at most `maxCheckWorkers`, and a part of `minPartBytes` at least):
// a worker plans the parts from the file's first bytes (its check-plan job: where each part's
// first row starts, in the layout of the first rows), each part is checked from its own jump
// (check-part), and their results are added up by the program (check-sum) into the verdict of
// one check of the whole file. A part after the first that finds its rows out of order, or a line
// that is no row, may have been cut at another byte than its first row's (rows missing, doubled
// or laid out otherwise before it): the file is then checked again in one piece, whose verdict is
// given. A CSV, rows alone, the dialogue's saved output and a small file are checked in one piece
// (dice-table.js's planCheck says why).

import { bytesText } from './bytes-text.js';
import { WorkerClient } from './worker-client.js';

// The most workers a check starts, as for the count of the sums (counts-panel.js): each holds an
// instance of the table's module.
export const maxCheckWorkers = 16;
// The least bytes a part takes: reading 16 MiB takes about as long as a worker takes to start.
export const minPartBytes = 16 * 1024 * 1024;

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
  let job = null; // the check running: {clients, size, button}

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

  // Ends the check running, its workers told to stop first where they still read (`stop`), and
  // says `message`; the focus, where it was on Cancel (hidden now), goes to the button that started
  // it.
  function end(message, { stop = false } = {}) {
    const ended = job;
    job = null;
    const refocus = progressBox.contains(document.activeElement);
    for (const client of ended.clients) {
      if (stop) {
        client.stop();
      } else {
        client.end();
      }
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
    const seed = seedField.value;
    const size = source.size;
    const first = new WorkerClient();
    job = { clients: [first], size, button };
    const started = job;
    verdict.textContent = '';
    showProgress(0, size);
    progressBox.hidden = false;
    const failed = (error) => {
      if (job === started && error.name !== 'AbortError') {
        const stopped = error.name === 'WorkerError';
        end(`The check failed: ${stopped ? `the worker stopped (${error.message}).` : error.message}`);
      }
    };
    // The whole file on the first worker.
    const whole = () => {
      const onProgress = (data) => job === started && showProgress(data.read, data.size);
      first
        .request({ type: 'check', file: source, seed }, { onProgress })
        .promise.then((data) => job === started && end(data.verdict), failed);
    };
    // The parts of `plan` (check-plan's answer), a worker each, the first part on the first.
    const inParts = async (plan) => {
      const clients = plan.parts.map((_, part) => (part === 0 ? first : new WorkerClient()));
      started.clients = clients;
      const read = new Array(clients.length).fill(0);
      const answers = await Promise.all(
        plan.parts.map(({ kind, from, to, begin }, part) => {
          const message = {
            type: 'check-part',
            file: source.slice(begin),
            seed: part === 0 ? seed : plan.seed,
            rolls: part === 0 ? '' : plan.rolls,
            kind,
            from,
            to,
          };
          const onProgress = (data) => {
            if (job === started) {
              read[part] = data.read;
              showProgress(Math.min(size, read.reduce((a, b) => a + b, 0)), size);
            }
          };
          return clients[part].request(message, { onProgress }).promise;
        }),
      );
      if (job !== started) {
        return;
      }
      if (answers.slice(1).some((answer) => answer.fault || answer.notARow)) {
        for (const client of clients.slice(1)) {
          client.end();
        }
        started.clients = [first];
        showProgress(0, size);
        whole();
        return;
      }
      const sum = await first.request({ type: 'check-sum', records: answers.map((answer) => answer.record) }).promise;
      if (job === started) {
        end(sum.verdict);
      }
    };
    const workers = Math.min(navigator.hardwareConcurrency || 1, maxCheckWorkers, Math.floor(size / minPartBytes));
    if (workers < 2) {
      whole();
      return;
    }
    first
      .request({ type: 'check-plan', file: source, seed, parts: workers })
      .promise.then((plan) => {
        if (job !== started) {
          return;
        }
        if (plan.parts.length < 2) {
          whole();
        } else {
          return inParts(plan);
        }
      })
      .catch(failed);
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
