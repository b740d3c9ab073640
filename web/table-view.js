// A view of a table's rows that reaches every row of even the largest table (214,748,364 rows)
// while only the rows on the screen exist: the container scrolls over an empty space that stands
// for the whole table, and the rows in view are asked for by range (`fetchRows`) and drawn in one
// block that stays at the top of the container. A browser caps an element's height (about 33M
// px in Chromium, less in Firefox), so the space is at most `maxSpace` pixels high and the scroll
// position maps to a row index in proportion; the wheel and the keys move by whole rows, so that
// they stay fine-grained where one pixel stands for many rows.
//
// Keys, on the focused container: Up and Down move a row, Page Up and Page Down a screen, Home
// and End to the first and the last rows. The container is a labelled region that a screen reader
// reads as text, and the position (which rows of how many, and their rolls) is announced. Where a
// row is wider than the view (on a phone), the view scrolls sideways too, and its edge says so
// (scroll-edges.js).

import { markScrollEdges } from './scroll-edges.js';

const maxSpace = 4_000_000; // pixels: below every browser's cap on an element's height
const margin = 2; // screens of rows fetched above and below the rows in view
const numberFormat = new Intl.NumberFormat('en');

// Makes a view in `container` (an element with a `pre` for the rows and a spacer, as index.html
// has them) that asks `fetchRows(first, count)` for rows by index (a promise of an array of lines,
// each with its line end), announces its position in `position` and calls `onMove(first)` when
// its first row changes.
export function createTableView({ container, rows: rowsBlock, space, position, fetchRows, onMove }) {
  let total = 0; // rows in the table
  let top = 0; // index of the first row in view
  let target = -1; // a row to mark (the one a roll was asked for), or -1
  let table = 0; // counts the tables shown, so that an answer for an earlier one is dropped
  let cache = { table: -1, first: 0, lines: [] };
  let pending = false;
  let expectedScroll = -1; // the scroll position the view set itself
  let announce = null;
  let revealing = null; // {resolve}: waits for the row marked to be drawn (goTo)
  const markEdges = markScrollEdges(container);

  const rowHeight = () => parseFloat(getComputedStyle(rowsBlock).lineHeight) || 20;
  const visibleRows = () => Math.max(1, Math.floor(container.clientHeight / rowHeight()));
  const maxTop = () => Math.max(0, total - visibleRows());
  const inView = () => Math.min(visibleRows(), total - top);

  function layout() {
    // A table of fewer rows than a screen takes only their height (style.css reads --rows).
    container.style.setProperty('--rows', String(Math.max(1, total)));
    const block = visibleRows() * rowHeight();
    const height = Math.min(total * rowHeight(), maxSpace);
    // The rows' block takes a screen at the top; the space makes up the rest.
    rowsBlock.style.height = `${block}px`;
    space.style.height = `${Math.max(0, height - block)}px`;
  }

  // Moves the scroll bar to where the first row `top` is, and remembers it as the view's own.
  function syncScroll() {
    const range = container.scrollHeight - container.clientHeight;
    container.scrollTop = maxTop() > 0 ? Math.round((top / maxTop()) * range) : 0;
    expectedScroll = container.scrollTop;
  }

  function cached(first, count) {
    return cache.table === table && first >= cache.first && first + count <= cache.first + cache.lines.length;
  }

  async function fetchAround() {
    if (pending) {
      return; // the answer draws again, and asks for what is in view then
    }
    pending = true;
    container.setAttribute('aria-busy', 'true');
    const asked = table;
    const screen = visibleRows();
    const first = Math.max(0, top - margin * screen);
    const count = Math.min(total - first, screen * (2 * margin + 1));
    try {
      const lines = await fetchRows(first, count);
      if (asked === table) {
        cache = { table: asked, first, lines };
      }
    } catch (error) {
      rowsBlock.textContent = `The rows could not be made: ${error.message}`;
      return;
    } finally {
      pending = false;
      container.removeAttribute('aria-busy');
    }
    draw();
  }

  function draw() {
    const count = inView();
    if (total === 0) {
      rowsBlock.replaceChildren();
      position.textContent = '';
      return;
    }
    if (!cached(top, count)) {
      fetchAround();
      return;
    }
    const lines = cache.lines.slice(top - cache.first, top - cache.first + count);
    rowsBlock.replaceChildren(
      ...lines.map((line, i) => {
        const row = document.createElement('span');
        row.textContent = line;
        if (top + i === target) {
          row.className = 'target';
        }
        return row;
      }),
    );
    markEdges();
    if (revealing && target >= top && target < top + count) {
      revealing.resolve(rowsBlock.children[target - top]);
      revealing = null;
    }
    clearTimeout(announce);
    announce = setTimeout(() => {
      const last = top + count - 1;
      position.textContent =
        `Rows ${numberFormat.format(top + 1)} to ${numberFormat.format(last + 1)} of ` +
        `${numberFormat.format(total)}: rolls ${numberFormat.format(top * 10)} to ` +
        `${numberFormat.format(last * 10 + 9)}.`;
    }, 150);
  }

  function moveTo(row) {
    const next = Math.min(Math.max(0, Math.round(row)), maxTop());
    const moved = next !== top;
    top = next;
    syncScroll();
    draw();
    if (moved) {
      onMove?.(top);
    }
  }

  container.addEventListener('scroll', () => {
    if (Math.abs(container.scrollTop - expectedScroll) < 1) {
      return;
    }
    const range = container.scrollHeight - container.clientHeight;
    const next = range > 0 ? Math.round((container.scrollTop / range) * maxTop()) : 0;
    expectedScroll = container.scrollTop;
    if (next !== top) {
      top = next;
      draw();
      onMove?.(top);
    }
  });

  container.addEventListener(
    'wheel',
    (event) => {
      if (event.deltaY === 0 || event.ctrlKey || total === 0) {
        return; // sideways, or a zoom: the browser's own
      }
      event.preventDefault();
      const lines = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? event.deltaY : event.deltaY / rowHeight();
      const pages = event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? event.deltaY * visibleRows() : lines;
      moveTo(top + Math.sign(pages) * Math.max(1, Math.round(Math.abs(pages))));
    },
    { passive: false },
  );

  const keys = {
    ArrowUp: () => top - 1,
    ArrowDown: () => top + 1,
    PageUp: () => top - Math.max(1, visibleRows() - 1),
    PageDown: () => top + Math.max(1, visibleRows() - 1),
    Home: () => 0,
    End: () => maxTop(),
  };
  container.addEventListener('keydown', (event) => {
    const key = keys[event.key];
    if (!key || event.altKey || event.ctrlKey || event.metaKey || total === 0) {
      return;
    }
    event.preventDefault();
    moveTo(key());
  });

  new ResizeObserver(() => {
    layout();
    moveTo(top);
  }).observe(container);

  return {
    // Shows a table of `rows` rows from the row `first` (or as near as the end lets it), marking
    // that row where `mark` (a roll asked for is in it).
    show(rows, first = 0, mark = false) {
      revealing?.resolve(null);
      revealing = null;
      table++;
      total = rows;
      target = mark && rows > 0 ? Math.min(first, rows - 1) : -1;
      top = Math.min(Math.max(0, first), maxTop());
      layout();
      syncScroll();
      draw();
    },
    // Moves the view to the row `row` (clamped to the table), and marks it; resolves to the row's
    // element once it is drawn (null where another table or move came first).
    goTo(row) {
      target = Math.min(Math.max(0, row), total - 1);
      top = -1; // so that the move is reported even to the same row
      revealing?.resolve(null);
      const drawn = new Promise((resolve) => {
        revealing = { resolve };
      });
      moveTo(target);
      return drawn;
    },
    // Whether the row `row` is on the screen.
    holds(row) {
      return row >= top && row < top + inView();
    },
    // The index of the first row in view.
    get first() {
      return top;
    },
    // The lines in view, as text, once they are drawn (else '').
    shownText() {
      const count = inView();
      if (total === 0 || !cached(top, count)) {
        return '';
      }
      return cache.lines.slice(top - cache.first, top - cache.first + count).join('');
    },
  };
}
