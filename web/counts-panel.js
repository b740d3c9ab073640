// The panel "How often each sum came up" (section #counts): counts the sums over the whole table
// in a worker of its own (table-worker.js), with progress and a Cancel button, and shows the
// result through sum-chart.js. One count at a time: another table, or none, ends the one running.

import { startTableWorker } from './page-version.js';
import { showCounts } from './sum-chart.js';

const numberFormat = new Intl.NumberFormat('en');

// Makes the panel on the page's elements; returns what shows a table's count and hides it.
export function createCountsPanel() {
  const $ = (id) => document.getElementById(id);
  const panel = $('counts');
  const progressBox = $('count-progress-box');
  const progress = $('count-progress');
  const progressText = $('count-progress-text');
  const cancelButton = $('count-cancel');
  const status = $('count-status');
  const result = $('count-result');
  let counting = null; // {worker, id}
  let countId = 0;

  function stop() {
    counting?.worker.terminate();
    counting = null;
    progressBox.hidden = true;
  }

  // Counts the sums of the table of the texts `seed` and `rolls`, whose rounded count is `total`
  // (0: none, and the panel is hidden), in place of what the panel showed.
  function show(seed, rolls, total) {
    stop();
    result.replaceChildren();
    status.textContent = '';
    panel.hidden = total === 0;
    if (total === 0) {
      return;
    }
    const worker = startTableWorker();
    const id = ++countId;
    counting = { worker, id };
    progress.max = total;
    progress.value = 0;
    progressText.textContent = '';
    progressBox.hidden = false;
    worker.onmessage = ({ data }) => {
      if (!counting || data.id !== counting.id) {
        return;
      }
      if (data.type === 'progress') {
        progress.value = data.counted;
        progressText.textContent = `${numberFormat.format(data.counted)} of ${numberFormat.format(data.rolls)} rolls`;
      } else if (data.type === 'counts') {
        stop();
        status.textContent = `All ${numberFormat.format(data.rolls)} rolls counted.`;
        showCounts(result, data);
      } else {
        stop();
        status.textContent = `The count failed: ${data.message}`;
      }
    };
    worker.onerror = (event) => {
      stop();
      status.textContent = `The count failed: ${event.message ?? 'the worker stopped'}`;
    };
    worker.postMessage({ type: 'counts', id, seed, rolls });
  }

  function cancel() {
    if (!counting) {
      return;
    }
    const counted = progress.value;
    stop();
    status.textContent =
      `Cancelled after ${numberFormat.format(counted)} of ${numberFormat.format(progress.max)} rolls.`;
  }

  cancelButton.addEventListener('click', cancel);
  return {
    show,
    // Ends the count and takes the panel away, with the table it belonged to.
    hide: () => show(null, null, 0),
  };
}
