// The page's words about the table asked for, and the places it opens at, in headless Chromium and
// Firefox: a number of rolls past the 32-bit range says that it wrapped around 2^32, what it read
// and the largest table; an address whose `at` names no roll opens the rows from the start, says
// why beside "Go to roll" and drops the `at` (a `+` in an address being a blank, `at=+500` is
// roll 500); a row is marked only where a roll was asked for; a table of fewer rows than a screen
// takes only their height; and a reload right after "Go to roll", or Back to the page after the
// view moved, opens where the view was.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/address.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eachBrowser } from './browsers.js';

// The page's state: the summary, "Go to roll"'s field and message, the row marked, the first row
// shown, the address's and the link's `at`.
function state(page) {
  return page.evaluate(() => {
    const field = document.getElementById('goto');
    const link = document.getElementById('link');
    return {
      summary: document.getElementById('summary').textContent,
      field: field.value,
      invalid: field.getAttribute('aria-invalid'),
      message: document.getElementById('goto-error').textContent,
      marked: document.querySelector('#view-rows .target')?.textContent.trim().split(':')[0] ?? null,
      first: document.getElementById('view-rows').firstElementChild?.textContent.trim().split(':')[0] ?? null,
      address: new URL(location.href).searchParams.get('at'),
      link: link.hidden ? 'hidden' : new URL(link.href).searchParams.get('at'),
    };
  });
}

// Waits until the page has shown its table (the summary) and, where it has rows, drawn them.
async function shown(page) {
  await page.waitForFunction(
    () =>
      document.getElementById('summary').textContent !== '' &&
      (document.getElementById('view').hidden || document.querySelector('#view-rows span')),
    { timeout: 20000 },
  );
}

eachBrowser('', (session) => {
  test('a number of rolls past the 32-bit range says that it wrapped, what it read, and the largest table', async () => {
    const page = await session.browser.newPage();
    const wrapped = (read) =>
      new RegExp(`past the 32-bit range .*wraps around 2\\^32 as the program reads it, and reads as ${read}\\b.*The largest table has 2,147,483,647 rolls\\.`);
    // [the number of rolls, what the summary says]: wrapped to 0 or less, and to a table; not
    // wrapped, to none, and to a table, with the reading's own words.
    const cases = [
      ['3000000000', /^No table: /, wrapped('-1,294,967,296')],
      ['4294967306', /^Seed 1, 10 rolls: 1 row, /, wrapped('10')],
      ['-4294967295', /^Seed 1, 10 rolls: /, wrapped('1')],
      ['2147483648', /^No table: /, wrapped('-2,147,483,648')],
      ['-5', /^No table: the number of rolls reads as -5, 0 or less/, /^(?!.*32-bit)/],
      ['abc', /^No table: the number of rolls reads as 0, 0 or less \(one that does not start with digits/, /^(?!.*32-bit)/],
      ['2147483647', /^Seed 1, 2,147,483,640 rolls: /, /^(?!.*32-bit)/],
    ];
    for (const [rolls, start, words] of cases) {
      await page.goto(`${session.server.url}?${new URLSearchParams({ seed: '1', rolls })}`);
      await shown(page);
      const { summary } = await state(page);
      assert.match(summary, start, `${rolls}: ${summary}`);
      assert.match(summary, words, `${rolls}: ${summary}`);
    }
    await page.close();
  });

  test("an address's at that names no roll opens the rows from the start, says why, and leaves the address", async () => {
    const page = await session.browser.newPage();
    // [the address's at, as the address spells it]: refused, with the reason the field gives.
    const refused = [
      ['abc', /^Not a roll's index/],
      ['-5', /^A roll's index has no sign/],
      ['12abc', /^Not a roll's index/],
      ['', /^Type a roll's index/],
      ['%2B500', /^A roll's index has no sign/],
      ['1,0000', /^Commas or blanks go between/],
    ];
    for (const [at, reason] of refused) {
      const key = `at=${at}`;
      await page.goto(`${session.server.url}?seed=7&rolls=200000&at=${at}`);
      await page.waitForFunction(() => document.getElementById('goto-error').textContent !== '', { timeout: 20000 });
      await page.waitForFunction(() => !new URL(location.href).searchParams.has('at'));
      const now = await state(page);
      const text = decodeURIComponent(at);
      assert.equal(now.field, text, `${key}: the field holds the address's text`);
      assert.equal(now.invalid, 'true', `${key}: the field is marked invalid`);
      assert.ok(now.message.startsWith(`The address's roll, at=${text}, names none: `), `${key}: ${now.message}`);
      assert.match(now.message.slice(now.message.indexOf('names none: ') + 12), reason, key);
      assert.match(now.message, /The rows are shown from the start\.$/, key);
      assert.deepEqual(
        { first: now.first, marked: now.marked, address: now.address, link: now.link },
        { first: '0', marked: null, address: null, link: null },
        key,
      );
      assert.equal(new URL(page.url()).search, '?seed=7&rolls=200000', `${key}: the address, corrected`);
    }
    // A `+` in an address is a blank: roll 500, with no word.
    await page.goto(`${session.server.url}?seed=7&rolls=200000&at=+500`);
    await page.waitForFunction(() => document.querySelector('#view-rows .target'), { timeout: 20000 });
    const plus = await state(page);
    assert.deepEqual({ marked: plus.marked, message: plus.message, invalid: plus.invalid }, { marked: '500', message: '', invalid: null });
    await page.close();
  });

  test('a row is marked only where a roll was asked for, and a small table takes only its rows', async () => {
    const page = await session.browser.newPage();
    // [the address's parameters, the row marked (null: none), the rows the view shows]
    const cases = [
      [{ seed: '7', rolls: '200000' }, null, 20],
      [{ seed: '7', rolls: '200000', at: '0' }, '0', 20],
      [{ seed: '7', rolls: '200000', at: '35' }, '30', 20],
      [{ seed: '1', rolls: '25' }, null, 3],
      [{ seed: '1', rolls: '25', at: '29' }, '20', 3],
      [{ seed: '1', rolls: '1' }, null, 1],
    ];
    for (const [parameters, marked, rows] of cases) {
      const key = new URLSearchParams(parameters).toString();
      await page.goto(`${session.server.url}?${key}`);
      await shown(page);
      assert.equal((await state(page)).marked, marked, `${key}: the row marked`);
      // The view's height: its rows', and a scroll bar's room, no more.
      const view = await page.$eval('#view', (view) => ({
        rows: view.querySelector('pre').children.length,
        height: view.clientHeight,
        row: parseFloat(getComputedStyle(view.querySelector('pre')).lineHeight),
      }));
      assert.equal(view.rows, rows, `${key}: rows shown`);
      assert.ok(view.height >= rows * view.row && view.height < (rows + 1) * view.row, `${key}: ${JSON.stringify(view)}`);
    }
    await page.close();
  });

  test('a reload right after "Go to roll", and Back to the page after the view moved, open where it was', async () => {
    const page = await session.browser.newPage();
    await page.goto(`${session.server.url}?seed=7&rolls=2147483647`);
    await shown(page);
    await page.click('#count-cancel');
    await page.type('#goto', '1234567890');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#view-rows .target'), { timeout: 20000 });
    await page.reload();
    await page.waitForFunction(() => document.querySelector('#view-rows .target'), { timeout: 20000 });
    assert.equal((await state(page)).marked, '1234567890', 'the roll gone to, after a reload');
    // The view moved by the keyboard, and the page left at once for another, then Back.
    await page.click('#count-cancel').catch(() => {});
    await page.focus('#view');
    await page.keyboard.press('PageDown');
    const moved = await page.waitForFunction(
      () => {
        const first = document.getElementById('view-rows').firstElementChild?.textContent.trim().split(':')[0];
        return first !== '1234567890' && first;
      },
      { timeout: 20000 },
    );
    const first = await moved.jsonValue();
    await page.goto('data:text/html,<p>Another page</p>');
    await page.goBack();
    await page.waitForFunction((label) => document.getElementById('view-rows').firstElementChild?.textContent.trim().startsWith(`${label}:`), { timeout: 20000 }, first);
    assert.equal(new URL(page.url()).searchParams.get('at'), first, 'the address, Back on the page');
    await page.close();
  });
});
