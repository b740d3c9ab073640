// The panel "How often each sum came up" (section #counts): counts the sums over the whole table
// in workers of its own (table-worker.js), as many as the browser reports processors (at least
// two, at most `maxCountWorkers`), each a part of the table from the generator jumped ahead to it
// (a part whose worker could not count it, as where the browser could not make one more instance
// of the table's module, is counted by another once that one is done); has a worker add the parts'
// counts and give their sums, chi-square and p-value and each sum's fair share, and shows the result through sum-chart.js, with
// progress (the parts' counted rolls added) and a Cancel button that stops every worker. One count
// at a time: another table, or none, stops the one running. A count cancelled (or failed) offers
// "Count again", which takes the focus from Cancel, and gives it back to Cancel when pressed; a
// count that ends with the focus on Cancel gives it to the line that says so (or, where it failed,
// to "Count again"), so that the keyboard is never left on a button gone.

import { startTableWorker, stopTableWorker } from './page-version.js';
import { showCounts } from './sum-chart.js';
import { splitTable } from './table-parts.js';

const numberFormat = new Intl.NumberFormat('en');

// The most workers a count starts. Each holds an instance of the table's module (a reserve of
// address space that the browser limits: 128 at once failed in Chromium), and more stop paying
// well before that: 16 leave about 0.2 s of the largest table's count to each, near what a
// worker takes to start, and past the processors there are more only cost (bench/web_counts.sh,
// bench/README.md).
export const maxCountWorkers = 16;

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
  status.tabIndex = -1; // focused, by the page alone, where a count ends under the keyboard's focus
  let asked = null; // the arguments of show() for the table counted
  let counting = null; // {workers, id}: the workers still in the count
  let countId = 0;

  // Ends the count running: each of its workers is told to stop, and ended once it has.
  function stop() {
    for (const worker of counting?.workers ?? []) {
      stopTableWorker(worker, counting.id);
    }
    counting = null;
    progressBox.hidden = true;
  }

  // Whether the keyboard's focus is on the progress (its Cancel), which ending the count hides.
  const focusInProgress = () => progressBox.contains(document.activeElement);

  function fail(message) {
    const refocus = focusInProgress();
    stop();
    status.textContent = `The count failed: ${message}`;
    againButton.hidden = false;
    if (refocus) {
      againButton.focus();
    }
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
    const bounds = splitTable(total, Math.min(Math.max(2, navigator.hardwareConcurrency || 0), maxCountWorkers));
    const parts = bounds.length;
    const id = ++countId;
    const workers = bounds.map(() => startTableWorker());
    const counted = new Array(parts).fill(0);
    const partPairs = new Array(parts).fill(null);
    const waiting = []; // the parts given back by a worker that could not count them
    const idle = []; // the workers done with their part, while a part may still come back
    const count = { workers, id };
    counting = count;
    progress.max = total;
    progress.value = 0;
    progressText.textContent = '';
    progressBox.hidden = false;
    const showProgress = () => {
      const sum = counted.reduce((a, b) => a + b, 0);
      progress.value = sum;
      progressText.textContent = `${numberFormat.format(sum)} of ${numberFormat.format(total)} rolls`;
    };
    const give = (worker, part) => {
      worker.part = part;
      worker.postMessage({ type: 'counts', id, seed, rolls, ...bounds[part] });
    };
    // A worker that failed other than by refusing its job (as where it could not make an instance
    // of the module) is ended, and its part given to another; the count fails only where no
    // worker is left to count it.
    const lost = (worker, message) => {
      count.workers = count.workers.filter((other) => other !== worker);
      worker.terminate();
      counted[worker.part] = 0;
      showProgress();
      if (count.workers.length === 0) {
        fail(message);
        return;
      }
      const free = idle.shift();
      if (free) {
        give(free, worker.part);
      } else {
        waiting.push(worker.part);
      }
    };
    workers.forEach((worker, part) => {
      worker.onmessage = ({ data }) => {
        if (counting !== count || data.id !== id) {
          return;
        }
        if (data.type === 'progress') {
          counted[worker.part] = data.counted;
          showProgress();
        } else if (data.type === 'counts') {
          counted[worker.part] = data.rolls;
          partPairs[worker.part] = data.pairs;
          showProgress();
          if (partPairs.every((pairs) => pairs !== null)) {
            worker.postMessage({ type: 'fit', id, parts: partPairs });
          } else if (waiting.length > 0) {
            give(worker, waiting.shift());
          } else {
            idle.push(worker);
          }
        } else if (data.type === 'fit') {
          const refocus = focusInProgress();
          stop();
          status.textContent = `All ${numberFormat.format(data.rolls)} rolls counted.`;
          showCounts(result, data);
          if (refocus) {
            // Cancel is gone with the progress: the focus goes to the line that says the count is
            // done, before its chart and tables, rather than to the page's start.
            status.focus();
          }
        } else if (data.type === 'error' && data.name === 'TypeError') {
          fail(data.message); // a job refused: any worker would refuse it
        } else {
          lost(worker, data.message ?? 'the worker stopped');
        }
      };
      worker.onerror = (event) => {
        event.preventDefault();
        if (counting === count) {
          lost(worker, event.message || 'the worker stopped');
        }
      };
      give(worker, part);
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
