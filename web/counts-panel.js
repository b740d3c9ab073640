// The panel "How often each sum came up" (section #counts): counts the sums over the whole table
// in workers of its own (table-worker.js), as many as the browser reports processors (at least
// two), each a part of the table from the generator jumped ahead to it; adds the parts' counts,
// has a worker give their chi-square and p-value, and shows the result through sum-chart.js, with
// progress (the parts' counted rolls added) and a Cancel button that ends every worker. One count
// at a time: another table, or none, ends the one running. A count cancelled (or failed) offers
// "Count again", which takes the focus from Cancel, and gives it back to Cancel when pressed, so
// that the keyboard is never left on a button gone.

import { startTableWorker } from './page-version.js';
import { showCounts } from './sum-chart.js';

const numberFormat = new Intl.NumberFormat('en');

// The parts' 36 pair counts each, added.
function addedPairs(partPairs) {
  return partPairs.reduce((sum, pairs) => sum.map((count, i) => count + pairs[i]));
}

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
  let counting = null; // {workers, id}
  let countId = 0;

  function stop() {
    for (const worker of counting?.workers ?? []) {
      worker.terminate();
    }
    counting = null;
    progressBox.hidden = true;
  }

  function fail(message) {
    stop();
    status.textContent = `The count failed: ${message}`;
    againButton.hidden = false;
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
    // Parts of about equal size, each of one roll at least: part i from roll starts[i] up to
    // starts[i + 1].
    const parts = Math.min(Math.max(2, navigator.hardwareConcurrency || 0), total);
    const starts = Array.from({ length: parts + 1 }, (_, part) => Math.floor((part * total) / parts));
    const id = ++countId;
    const workers = starts.slice(1).map(() => startTableWorker());
    const counted = new Array(parts).fill(0);
    const partPairs = new Array(parts).fill(null);
    counting = { workers, id };
    progress.max = total;
    progress.value = 0;
    progressText.textContent = '';
    progressBox.hidden = false;
    const showProgress = () => {
      const sum = counted.reduce((a, b) => a + b, 0);
      progress.value = sum;
      progressText.textContent = `${numberFormat.format(sum)} of ${numberFormat.format(total)} rolls`;
    };
    workers.forEach((worker, part) => {
      worker.onmessage = ({ data }) => {
        if (!counting || data.id !== counting.id) {
          return;
        }
        if (data.type === 'progress') {
          counted[part] = data.counted;
          showProgress();
        } else if (data.type === 'counts') {
          counted[part] = data.rolls;
          partPairs[part] = data.pairs;
          showProgress();
          if (partPairs.every((pairs) => pairs !== null)) {
            workers[0].postMessage({ type: 'fit', id, pairs: addedPairs(partPairs) });
          }
        } else if (data.type === 'fit') {
          const pairs = addedPairs(partPairs);
          const sums = new Array(11).fill(0);
          pairs.forEach((count, i) => (sums[Math.floor(i / 6) + (i % 6)] += count));
          const rolls = counted.reduce((a, b) => a + b, 0);
          stop();
          status.textContent = `All ${numberFormat.format(rolls)} rolls counted.`;
          showCounts(result, { rolls, pairs, sums, chiSquare: data.chiSquare, pValue: data.pValue });
        } else {
          fail(data.message);
        }
      };
      worker.onerror = (event) => fail(event.message ?? 'the worker stopped');
      worker.postMessage({ type: 'counts', id, seed, rolls, from: starts[part], to: starts[part + 1] });
    });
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
