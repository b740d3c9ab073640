// The page at a phone's width (375 px), in headless Chromium and Firefox and in both colour
// schemes, once a table's counts are shown: nothing scrolls the whole page sideways, the chart's
// words are drawn at least 11 px high, and every box that scrolls sideways (the rows' view, the
// counts' tables) either holds the whole of what it shows or shades the edge past which more lies,
// the shade following the box as it scrolls. At a desktop's width the rows fit, unshaded.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/phone.test.js

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { resolve } from 'node:path';
import { browserNames, launch, serve } from './browsers.js';

const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');

// Every box of the page that scrolls sideways and is shown: {id, fits, more: [sides shaded],
// shadow}, found by its style, so that a box added later is checked too.
function sidewaysBoxes(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('body *')]
      .filter((element) => /auto|scroll/.test(getComputedStyle(element).overflowX) && element.getClientRects().length > 0)
      .map((element) => ({
        id: element.id || element.getAttribute('aria-label') || element.className,
        fits: element.scrollWidth <= element.clientWidth,
        more: ['left', 'right'].filter((side) => element.classList.contains(`more-${side}`)),
        shadow: getComputedStyle(element).boxShadow,
      })),
  );
}

// The edges that a box's shadow `shadow` (its computed box-shadow) shades: an inset shadow moved
// to the right shades the left edge, one moved to the left the right edge.
function shadedEdges(shadow) {
  if (shadow === 'none') {
    return [];
  }
  const edges = shadow
    .split(/,(?![^(]*\))/)
    .filter((one) => one.includes('inset'))
    .map((one) => (parseFloat(one.replace(/rgba?\([^)]*\)|#\w+/, '').trim()) > 0 ? 'left' : 'right'));
  return [...new Set(edges)].sort();
}

// Scrolls every box that scrolls sideways to `where` (0, 'middle' or 'end') and waits until each is
// shaded on the sides `sides` alone.
async function scrollBoxes(page, where, sides) {
  const boxes = await page.evaluate((where) => {
    const found = [...document.querySelectorAll('.more-left, .more-right')];
    for (const element of found) {
      const range = element.scrollWidth - element.clientWidth;
      element.scrollLeft = { end: element.scrollWidth, middle: Math.round(range / 2) }[where] ?? 0;
    }
    return found.length;
  }, where);
  assert.ok(boxes > 0, 'boxes that scroll sideways');
  await page.waitForFunction(
    (sides) =>
      [...document.querySelectorAll('.table-view, .table-scroll')]
        .filter((element) => element.scrollWidth > element.clientWidth)
        .every((element) => ['left', 'right'].every((side) => element.classList.contains(`more-${side}`) === sides.includes(side))),
    {},
    sides,
  );
}

for (const name of browsersTested) {
  describe(name, () => {
    let server;

    before(async () => {
      server = await serve(root);
    });

    after(async () => {
      await server?.close();
    });

    // The rows of far rolls have longer labels: a view that held its rows whole is shaded once it
    // shows rows wider than itself, though its size has not changed.
    test('a view whose rows grow wider than it is shaded', async () => {
      const browser = await launch(name);
      try {
        const page = await browser.newPage();
        const url = new URL(server.url);
        url.search = new URLSearchParams({ seed: '7', rolls: '2147483647' }).toString();
        await page.goto(url.href);
        await page.waitForFunction(() => document.querySelector('#view-rows span'), { timeout: 20000 });
        await page.click('#count-cancel');
        // The view made as wide as its rows' widest, and a little more.
        await page.$eval('#view', (view) => {
          const rows = view.querySelector('pre');
          const widest = Math.max(...[...rows.children].map((row) => row.getBoundingClientRect().width));
          const style = getComputedStyle(rows);
          const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
          view.style.width = `${Math.ceil(widest + padding) + 4 + view.offsetWidth - view.clientWidth}px`;
        });
        await page.waitForFunction(() => document.getElementById('view').scrollWidth <= document.getElementById('view').clientWidth);
        assert.equal(await page.$eval('#view', (view) => view.className), 'table-view', 'the rows fit, unshaded');
        await page.type('#goto', '2000000000');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('view-rows').textContent.trimStart().startsWith('2000000000:'), {
          timeout: 20000,
        });
        await page.waitForFunction(() => document.getElementById('view').classList.contains('more-right'));
        assert.match(await page.$eval('#view', (view) => getComputedStyle(view).boxShadow), /inset/);
      } finally {
        await browser.close();
      }
    });

    // Firefox takes its colour scheme from a preference read when it starts, so it gets a browser
    // for each.
    for (const scheme of ['light', 'dark']) {
      test(`at a phone's width, in the ${scheme} colour scheme, nothing scrolls the page sideways`, async () => {
        const override = { 'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 };
        const browser = await launch(name, name === 'firefox' ? { extraPrefsFirefox: override } : {});
        try {
          const page = await browser.newPage();
          if (name === 'chromium') {
            await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
          }
          await page.setViewport({ width: 375, height: 667 });
          const url = new URL(server.url);
          url.search = new URLSearchParams({ seed: '7', rolls: '20000000' }).toString();
          await page.goto(url.href);
          await page.waitForFunction(() => document.querySelector('#count-result svg') && document.querySelector('#view-rows span'), {
            timeout: 60000,
          });
          assert.ok(await page.evaluate((text) => matchMedia(text).matches, `(prefers-color-scheme: ${scheme})`));

          // The page's width within the screen's (less a scroll bar, where Firefox draws one).
          const widths = await page.evaluate(() => ({
            window: innerWidth,
            screen: document.documentElement.clientWidth,
            page: document.documentElement.scrollWidth,
            body: document.body.scrollWidth,
          }));
          assert.equal(widths.window, 375);
          assert.ok(widths.page <= widths.screen && widths.body <= widths.screen, JSON.stringify(widths));

          const heights = await page.$$eval('#count-result svg text', (texts) =>
            texts.map((text) => ({ text: text.textContent, height: text.getBoundingClientRect().height })),
          );
          assert.ok(heights.length >= 12, 'the sums and the shares are labelled');
          for (const { text, height } of heights) {
            assert.ok(height >= 11, `"${text}" is drawn ${height} px high`);
          }

          const boxes = await sidewaysBoxes(page);
          assert.ok(boxes.some((box) => box.id === 'view' && !box.fits), 'the rows are wider than a phone');
          for (const box of boxes) {
            if (box.fits) {
              assert.deepEqual(box.more, [], `${box.id} fits, unshaded`);
            } else {
              assert.deepEqual(box.more, ['right'], `${box.id}: more to the right`);
              assert.deepEqual(shadedEdges(box.shadow), ['right'], `${box.id} is shaded on its right: ${box.shadow}`);
            }
          }
          // Scrolled to its end, partway and back to its start, each box is shaded on the edges
          // past which more lies, and on those alone.
          for (const [where, sides] of [
            ['end', ['left']],
            ['middle', ['left', 'right']],
            [0, ['right']],
          ]) {
            await scrollBoxes(page, where, sides);
            for (const box of await sidewaysBoxes(page)) {
              assert.deepEqual(shadedEdges(box.shadow), box.fits ? [] : sides, `${box.id}, scrolled to ${where}: ${box.shadow}`);
            }
          }

          // At a desktop's width the rows fit, and nothing is shaded.
          await page.setViewport({ width: 1280, height: 800 });
          await page.waitForFunction(() => !document.getElementById('view').classList.contains('more-right'));
          const view = (await sidewaysBoxes(page)).find((box) => box.id === 'view');
          assert.deepEqual({ fits: view.fits, shadow: view.shadow }, { fits: true, shadow: 'none' });
        } finally {
          await browser.close();
        }
      });
    }
    // The counts' words at a phone's width: each of the sums' cells on one line and its headers on
    // two at most, the tables' titles whole on the screen, and "p-value" never broken at its
    // hyphen; on tables whose counts are of every width, and one too small for a p-value.
    test("at a phone's width, the counts' tables and words are whole", async () => {
      const browser = await launch(name);
      try {
        const page = await browser.newPage();
        await page.setViewport({ width: 375, height: 667 });
        for (const rolls of ['2147483647', '200000', '25']) {
          const key = `7 ${rolls}`;
          await page.goto(`${server.url}?seed=7&rolls=${rolls}`);
          await page.waitForFunction(() => document.querySelector('#count-result table'), { timeout: 60000 });
          const words = await page.evaluate(() => {
            const lines = (cell) => {
              const style = getComputedStyle(cell);
              const inner = cell.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
              return Math.round(inner / parseFloat(style.lineHeight));
            };
            const sums = document.querySelector('#count-result table.counts:not(.pairs)');
            // Each table's name, by its caption or the element that labels it, and whether all of
            // it lies within the screen and within the box that scrolls the table sideways.
            const names = [...document.querySelectorAll('#count-result table')].map((table) => {
              const name = table.caption ?? document.getElementById(table.getAttribute('aria-labelledby'));
              const box = table.closest('.table-scroll').getBoundingClientRect();
              const { left, right } = name.getBoundingClientRect();
              return { name: name.textContent, whole: left >= box.left - 1 && right <= Math.min(box.right, document.documentElement.clientWidth) + 1 };
            });
            // Every "p-value" in the sentence on the test, as the most lines it is drawn on with the
            // sentence as wide as the screen's width allows, or any narrower down to 200 px, so
            // that a break at its hyphen is met wherever the words fall.
            const fit = document.querySelector('#count-result .fit');
            const ranges = [];
            const walker = document.createTreeWalker(fit, NodeFilter.SHOW_TEXT);
            for (let node = walker.nextNode(); node; node = walker.nextNode()) {
              for (const found of node.textContent.matchAll(/p-value/g)) {
                const range = document.createRange();
                range.setStart(node, found.index);
                range.setEnd(node, found.index + found[0].length);
                ranges.push(range);
              }
            }
            const pValues = ranges.map(() => 1);
            for (let width = Math.floor(fit.getBoundingClientRect().width); width >= 200; width--) {
              fit.style.width = `${width}px`;
              ranges.forEach((range, i) => {
                const lines = new Set([...range.getClientRects()].filter((rect) => rect.width > 0).map((rect) => Math.round(rect.top))).size;
                pValues[i] = Math.max(pValues[i], lines);
              });
            }
            fit.style.width = '';
            const sumsBox = sums.closest('.table-scroll');
            return {
              sumsFit: sumsBox.scrollWidth <= sumsBox.clientWidth,
              cells: [...sums.tBodies[0].rows].flatMap((row) => [...row.cells].map((cell) => [cell.textContent, lines(cell)])),
              headers: [...sums.tHead.rows[0].cells].map((cell) => [cell.textContent, lines(cell)]),
              names,
              pValues,
            };
          });
          assert.ok(words.sumsFit, `${key}: the sums' table fits the screen`);
          for (const [text, lines] of words.cells) {
            assert.equal(lines, 1, `${key}: "${text}" on ${lines} lines`);
          }
          for (const [text, lines] of words.headers) {
            assert.ok(lines <= 2, `${key}: the header "${text}" on ${lines} lines`);
          }
          for (const { name, whole } of words.names) {
            assert.ok(whole, `${key}: the title "${name}" is cut`);
          }
          assert.ok(words.pValues.length >= 1, `${key}: "p-value" is said`);
          assert.deepEqual(words.pValues, words.pValues.map(() => 1), `${key}: "p-value" on one line each`);
        }
      } finally {
        await browser.close();
      }
    });
  });
}
