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

// Scrolls every box that scrolls sideways to `where` (0, or 'end') and waits until each is
// shaded on the side `side` alone.
async function scrollBoxes(page, where, side) {
  await page.evaluate((end) => {
    for (const element of document.querySelectorAll('.more-left, .more-right')) {
      element.scrollLeft = end ? element.scrollWidth : 0;
    }
  }, where === 'end');
  await page.waitForFunction(
    (only) =>
      [...document.querySelectorAll('.more-left, .more-right')].every(
        (element) => element.classList.contains(`more-${only}`) && !element.classList.contains(`more-${only === 'left' ? 'right' : 'left'}`),
      ),
    {},
    side,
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
              assert.match(box.shadow, /inset/, `${box.id} is shaded`);
            }
          }
          await scrollBoxes(page, 'end', 'left');
          for (const box of await sidewaysBoxes(page)) {
            assert.ok(box.fits || box.shadow.includes('inset'), `${box.id}, scrolled to its end, is shaded on its left`);
          }
          await scrollBoxes(page, 0, 'right');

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
  });
}
