// The panel "How often each sum came up" (section #counts): counts the sums over the whole table
// in a worker of its own (table-worker.js), with progress and a Cancel button, and shows the
// result through sum-chart.js. One count at a time: another table, or none, ends the one running.
// A count cancelled (or failed) offers "Count again", which takes the focus from Cancel, and
// gives it back to Cancel when pressed, so that the keyboard is never left on a button gone.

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
  const againButton = $('count-again');
  let asked = null; // the arguments of show() for the table counted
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
    asked = [seed, rolls, total];
    againButton.hidden = true;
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
        againButton.hidden = false;
      }
    };
    worker.onerror = (event) => {
      stop();
      status.textContent = `The count failed: ${event.message ?? 'the worker stopped'}`;
      againButton.hidden = false;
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
    againButton.hidden = false;
    againButton.focus();
  }

  cancelButton.addEventListener('click', cancel);
  againButton.addEventListener('click', () => {
    show(...asked);
    cancelButton.focus();
  });
  return {
    show,
    // Ends the count and takes the panel away, with the table it belonged to.
    hide: () => show(null, null, 0),
  };
}
