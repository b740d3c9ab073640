// The table as the page prints it: a block that only print shows (#print-table), with the table's
// header and its rows, one printed line a row, exactly as the program prints them. A table of up
// to `printLimit` rows prints whole; a larger one prints `printLimit` rows from the row at the top
// of the view (fewer pages than a printer would take for the whole, which the download holds),
// with a line that says which rows they are.
//
// A print cannot wait for a worker (the browser lays the page out for print at once, and a
// `beforeprint` handler runs synchronously), so the rows are asked for ahead of time, from a
// worker of this block's own (table-worker.js): when a table is shown, and again when the view has
// rested at a new place. Until they have come, the block holds no rows and says so, so that a
// print never gives another part of the table than the one asked for.

import { WorkerClient } from './worker-client.js';

export const printLimit = 1000; // rows printed at most: 16 pages of A4
const restDelay = 250; // milliseconds without a move after which the view has rested

const numberFormat = new Intl.NumberFormat('en');

// The rows to print of a table of `total` rows whose view starts at the row `top`: {first, count}.
// The whole table where it is small enough; otherwise `printLimit` rows from `top`, or the last
// `printLimit` where fewer are left below it.
export function printRange(total, top) {
  if (total <= printLimit) {
    return { first: 0, count: total };
  }
  return { first: Math.max(0, Math.min(top, total - printLimit)), count: printLimit };
}

// Makes the print block on the page's elements; returns what shows a table in it, moves it with
// the view and takes it away.
export function createTablePrint() {
  const $ = (id) => document.getElementById(id);
  const block = $('print-table');
  const note = $('print-note');
  const text = $('print-rows');
  const rowsClient = new WorkerClient();
  let asked = 0; // the rows last asked for: an answer for any before them is no longer wanted
  let table = null; // {seed, rolls, header, total, first, count}: the rows the block should hold
  let held = null; // 'first count' of the rows it holds
  let resting = null;

  function waiting() {
    held = null;
    text.textContent = '';
    note.textContent =
      'The rows to print are still being made: print again in a moment to have them here.';
  }

  function fill(lines) {
    const { header, total, first, count } = table;
    held = `${first} ${count}`;
    text.textContent = header + lines.join('');
    note.textContent =
      count === total
        ? ''
        : `Rows ${numberFormat.format(first + 1)} to ${numberFormat.format(first + count)} of ` +
          `${numberFormat.format(total)} (rolls ${numberFormat.format(first * 10)} to ` +
          `${numberFormat.format((first + count) * 10 - 1)}), from the row at the top of the view: ` +
          `a print holds at most ${numberFormat.format(printLimit)} rows, and the download holds them all.`;
  }

  // Asks for the rows the block should hold, unless it holds them.
  function ask() {
    clearTimeout(resting);
    if (!table || held === `${table.first} ${table.count}`) {
      return;
    }
    waiting();
    const { seed, rolls, first, count } = table;
    const id = ++asked;
    rowsClient.request({ type: 'rows', seed, rolls, first, count }).promise.then(
      ({ lines }) => id === asked && table && fill(lines),
      (error) => {
        if (id === asked && table) {
          const stopped = error.name === 'WorkerError';
          note.textContent = `The rows to print could not be made: ${error.message}${stopped ? '.' : ''}`;
        }
      },
    );
  }

  return {
    // Holds the table of the texts `seed` and `rolls`, whose header is `header` (its two lines)
    // and which has `total` rows (0: none), for a view whose first row is `top`.
    show(seed, rolls, header, total, top) {
      clearTimeout(resting);
      held = null;
      block.hidden = total === 0;
      table = total === 0 ? null : { seed, rolls, header, total, ...printRange(total, top) };
      if (table) {
        ask();
      } else {
        asked++;
        text.textContent = '';
      }
    },
    // Follows the view to its first row `top`: the rows to print change only for a table larger
    // than a print, and are asked for once the view rests there.
    follow(top) {
      if (!table) {
        return;
      }
      const { first, count } = printRange(table.total, top);
      if (first === table.first && count === table.count) {
        return;
      }
      Object.assign(table, { first, count });
      asked++; // an answer on its way is for the old place
      waiting();
      clearTimeout(resting);
      resting = setTimeout(ask, restDelay);
    },
    // Takes the table away.
    hide() {
      this.show(null, null, '', 0, 0);
    },
  };
}
