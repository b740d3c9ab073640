// The panel "How often each sum came up" (section #counts): counts the sums over the whole table
// in workers of its own (table-worker.js), as many as the browser reports processors (at least
// two, at most `maxCountWorkers`), each a part of the table from the generator jumped ahead to it
// (a part whose worker could not count it, as where the browser could not make one more instance
// of the table's module, is counted by another once that one is done); has a worker add the parts'
// counts and give their sums, chi-square and p-value and each sum's fair share, and shows the
// result through sum-chart.js, with
// progress (the parts' counted rolls added) and a Cancel button that stops every worker. One count
// at a time: another table, or none, stops the one running. A count cancelled (or failed) offers
// "Count again", which takes the focus from Cancel, and gives it back to Cancel when pressed; a
// count that ends with the focus on Cancel gives it to the line that says so (or, where it failed,
// to "Count again"), so that the keyboard is never left on a button gone.

import { showCounts } from './sum-chart.js';
import { splitTable } from './table-parts.js';
import { WorkerClient } from './worker-client.js';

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
  let counting = null; // {clients}: the workers still in the count (worker-client.js)

  // Ends the count running: each of its workers is told to stop, and ended once it has (one with
  // no job at once).
  function stop() {
    for (const client of counting?.clients ?? []) {
      client.stop();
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
    const clients = bounds.map(() => new WorkerClient());
    const counted = new Array(parts).fill(0);
    const partPairs = new Array(parts).fill(null);
    const waiting = []; // the parts given back by a worker that could not count them
    const idle = []; // the workers done with their part, while a part may still come back
    const count = { clients };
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
    // Sends `client` the job `message`; its answer goes to `done`, and an error to `failed`, while
    // this count runs. A job stopped (the count's end) is left.
    const send = (client, message, done, failed, onProgress) => {
      const job = client.request(message, { onProgress: (data) => counting === count && onProgress?.(data) });
      job.promise.then(
        (data) => counting === count && done(data),
        (error) => {
          if (counting === count && error.name !== 'AbortError') {
            failed(error);
          }
        },
      );
    };
    const fitted = (data) => {
      const refocus = focusInProgress();
      stop();
      status.textContent = `All ${numberFormat.format(data.rolls)} rolls counted.`;
      showCounts(result, data);
      if (refocus) {
        // Cancel is gone with the progress: the focus goes to the line that says the count is
        // done, before its chart and tables, rather than to the page's start.
        status.focus();
      }
    };
    // A worker that failed other than by refusing its job (as where it could not make an instance
    // of the module) is ended, and its part given to another; the count fails only where no
    // worker is left to count it. A job refused fails the count: any worker would refuse it.
    const lost = (client, part) => (error) => {
      if (error.name === 'TypeError') {
        fail(error.message);
        return;
      }
      count.clients = count.clients.filter((other) => other !== client);
      client.end();
      counted[part] = 0;
      showProgress();
      if (count.clients.length === 0) {
        fail(error.message);
        return;
      }
      const free = idle.shift();
      if (free) {
        give(free, part);
      } else {
        waiting.push(part);
      }
    };
    const give = (client, part) => {
      const message = { type: 'counts', seed, rolls, ...bounds[part] };
      const done = (data) => {
        counted[part] = data.rolls;
        partPairs[part] = data.pairs;
        showProgress();
        if (partPairs.every((pairs) => pairs !== null)) {
          send(client, { type: 'fit', parts: partPairs }, fitted, (error) => fail(error.message));
        } else if (waiting.length > 0) {
          give(client, waiting.shift());
        } else {
          idle.push(client);
        }
      };
      send(client, message, done, lost(client, part), (data) => {
        counted[part] = data.counted;
        showProgress();
      });
    };
    clients.forEach(give);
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
