// "Go to roll" in headless Chromium and Firefox, at a phone's width and a desktop's: a roll typed
// as the page writes numbers opens the rows there, with the row asked for brought into the upper
// half of the screen and the focus left in the field; a text that names no roll leaves the view
// where it was and marks the field invalid, with the reason right below it, named by the field's
// aria-describedby; a roll past the end shows the last rows, and says so there. (How the field
// reads a text is web/test/roll-index.test.js's; what the rows hold, view.test.js's.)
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/goto.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { eachBrowser } from './browsers.js';

// [what is typed, the label of the row asked for, or the start of the reason it is refused, and
// for a roll past the end, the note]. In turn, on the largest table (rounded to 2,147,483,640).
const typed = [
  ['2,000,000,000', 2000000000],
  ['+500', /^A roll's index has no sign/],
  [' 2 000 000 010 ', 2000000010],
  ['abc', /^Not a roll's index/],
  ['12abc', /^Not a roll's index/],
  ['1,0000', /^Commas or blanks go between groups of three/],
  ['', /^Type a roll's index/],
  ['500', 500],
  ['2147483647', 2147483630, /^Roll 2,147,483,647 is past the table's end \(its last roll is 2,147,483,639\)/],
  ['0', 0],
  // Near the end, from the table's start: the row is on the table's last screen, far below the
  // field, and both stay on the screen.
  ['99999999999', 2147483630, /^Roll 99,999,999,999 is past the table's end/],
  ['0', 0],
  ['2147483630', 2147483630],
];

// The field, its message, the row marked and the first row shown, as the page has them.
function state(page) {
  return page.evaluate(() => {
    const field = document.getElementById('goto');
    const message = document.getElementById('goto-error');
    const box = (element) => {
      const { top, bottom, height } = element?.getBoundingClientRect() ?? {};
      return element ? { top, bottom, height } : null;
    };
    const target = document.querySelector('#view-rows .target');
    return {
      invalid: field.getAttribute('aria-invalid'),
      describedBy: (field.getAttribute('aria-describedby') ?? '').split(' '),
      message: message.textContent,
      field: box(field),
      messageBox: box(message),
      target: target ? { label: target.textContent.trim().split(':')[0], ...box(target) } : null,
      first: document.getElementById('view-rows').textContent.trimStart().split(':')[0],
      focused: document.activeElement.id,
      screen: innerHeight,
      atBottom: scrollY >= document.documentElement.scrollHeight - innerHeight - 1,
    };
  });
}

eachBrowser('', (session) => {
  test('with no table, neither "Go to roll", its hint nor the link is offered', async () => {
    const page = await session.browser.newPage();
    for (const rolls of ['0', '3000000000', 'abc']) {
      await page.goto(`${session.server.url}?${new URLSearchParams({ seed: '1', rolls })}`);
      await page.waitForFunction(() => document.getElementById('summary').textContent.startsWith('No table'), { timeout: 20000 });
      const offered = await page.evaluate(() =>
        ['goto-form', 'goto', 'goto-hint', 'link', 'view'].filter((id) => document.getElementById(id).getClientRects().length > 0),
      );
      assert.deepEqual(offered, [], `rolls=${rolls}: shown`);
    }
    await page.close();
  });

  test("another table shown takes Go to roll's message, its mark on the field and the row marked away", async () => {
    const page = await session.browser.newPage();
    await page.goto(`${session.server.url}?seed=3&rolls=100001`);
    await page.waitForFunction(() => document.querySelector('#view-rows span'), { timeout: 20000 });
    // [what is typed, what the page then has: the message's start, the field marked invalid, the
    // row marked]
    const typedThen = [
      ['99999999', /^Roll 99,999,999 is past the table's end/, null, '100000'],
      ['abc', /^Not a roll's index/, 'true', null],
      ['55', /^$/, null, '50'],
    ];
    let seed = 3;
    for (const [text, message, invalid, marked] of typedThen) {
      await page.click('#goto', { count: 3 });
      await page.keyboard.press('Backspace');
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
      await page.waitForFunction(
        (marked, invalid) =>
          (marked === null || document.querySelector('#view-rows .target')?.textContent.trim().startsWith(`${marked}:`)) &&
          document.getElementById('goto').getAttribute('aria-invalid') === invalid,
        { timeout: 20000 },
        marked,
        invalid,
      );
      const before = await state(page);
      assert.match(before.message, message, text);
      // Another table of as many rows, by the form.
      seed++;
      await page.$eval('#seed', (field, value) => (field.value = value), String(seed));
      await page.click('#show');
      await page.waitForFunction((seed) => document.getElementById('preview').textContent.startsWith(`RNG Seed = ${seed}\n`), {}, seed);
      await page.waitForFunction(() => document.getElementById('view-rows').textContent.trimStart().startsWith('0:'), { timeout: 20000 });
      const after = await state(page);
      assert.deepEqual(
        { message: after.message, invalid: after.invalid, target: after.target },
        { message: '', invalid: null, target: null },
        `${text}, then seed ${seed}`,
      );
      // Nor is a row marked at the new table's end, where the roll past the old one's was.
      await page.focus('#view');
      await page.keyboard.press('End');
      await page.waitForFunction(() => document.getElementById('view-rows').lastElementChild?.textContent.startsWith('100000:'), {
        timeout: 20000,
      });
      assert.equal((await state(page)).target, null, `${text}, then seed ${seed}, at its end`);
      await page.keyboard.press('Home');
      await page.waitForFunction(() => document.getElementById('view-rows').textContent.trimStart().startsWith('0:'), { timeout: 20000 });
    }
    await page.close();
  });

  for (const [width, height] of [
    [375, 667],
    [1280, 800],
  ]) {
    test(`at ${width} px: the row asked for is shown on the screen, and a refusal beside the field`, async () => {
      const page = await session.browser.newPage();
      await page.setViewport({ width, height });
      const url = new URL(session.server.url);
      url.search = new URLSearchParams({ seed: '7', rolls: '2147483647' }).toString();
      await page.goto(url.href);
      await page.waitForFunction(() => document.querySelector('#view-rows span'), { timeout: 20000 });
      await page.click('#count-cancel'); // the count would share the processor with the rows
      for (const [text, expected, note] of typed) {
        const key = `${JSON.stringify(text)} at ${width} px`;
        const before = await state(page);
        await page.click('#goto', { count: 3 });
        await page.keyboard.press('Backspace');
        await page.keyboard.type(text);
        await page.keyboard.press('Enter');
        if (typeof expected === 'number') {
          await page.waitForFunction(
            (label) => document.querySelector('#view-rows .target')?.textContent.trim().startsWith(`${label}:`),
            { timeout: 20000 },
            String(expected),
          );
          const after = await state(page);
          assert.equal(after.invalid, null, `${key}: not invalid`);
          assert.equal(after.focused, 'goto', `${key}: the focus stays in the field`);
          // On the screen with the field and its message (within a pixel: the boxes of a layout in
          // rem lie at fractions of one), and in the upper half of the screen unless the page
          // scrolls no further or that would take the field off the screen.
          const seen = (box) => box.top > -1 && box.bottom < after.screen + 1;
          assert.ok(seen(after.target), `${key}: the row asked for is on the screen: ${JSON.stringify(after)}`);
          assert.ok(seen(after.field), `${key}: the field is on the screen: ${JSON.stringify(after)}`);
          if (note) {
            assert.ok(seen(after.messageBox), `${key}: the message is on the screen: ${JSON.stringify(after)}`);
          }
          assert.ok(
            after.target.bottom < after.screen / 2 + 1 || after.atBottom || after.field.top < 12,
            `${key}: the row asked for is in the upper half of the screen: ${JSON.stringify(after)}`,
          );
          if (note) {
            assert.match(after.message, note, key);
          } else {
            assert.equal(after.message, '', `${key}: no message`);
          }
        } else {
          await page.waitForFunction(() => document.getElementById('goto').getAttribute('aria-invalid') === 'true');
          const after = await state(page);
          assert.match(after.message, expected, key);
          assert.ok(after.describedBy.includes('goto-error'), `${key}: the field names its message`);
          const gap = after.messageBox.top - after.field.bottom;
          assert.ok(after.messageBox.height > 0 && gap >= 0 && gap <= after.field.height, `${key}: the message is right below the field (${gap} px)`);
          // Within a pixel: the boxes of a layout in rem lie at fractions of one.
          assert.ok(after.field.top > -1 && after.messageBox.bottom < after.screen + 1, `${key}: field and message on the screen`);
          assert.equal(after.first, before.first, `${key}: the view stays where it was`);
          assert.equal(after.focused, 'goto', `${key}: the focus stays in the field`);
        }
      }
      // Typing in a field marked invalid takes the mark and the message away.
      await page.click('#goto', { count: 3 });
      await page.keyboard.type('x');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('goto').getAttribute('aria-invalid') === 'true');
      await page.keyboard.press('Backspace');
      assert.deepEqual(
        await page.evaluate(() => [document.getElementById('goto').hasAttribute('aria-invalid'), document.getElementById('goto-error').textContent]),
        [false, ''],
      );
      await page.close();
    });
  }
});
