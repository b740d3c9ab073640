// The page's "Check a table" in headless Chromium and Firefox, against the native program's table:
// each kind of source (a file chosen, a file dropped, text pasted) and what the check says of it,
// in the program's words, in the live region: the table's text, a die changed, CR LF, a CSV with
// the seed (and one whose sum is wrong, and one without the seed), rows pasted with the seed, an
// empty file and random bytes; Cancel, which the worker answers at once, in the middle of a large
// file; the keyboard alone; and axe-core in both colour schemes at a desktop's and a phone's width,
// with nothing that scrolls the page sideways at 375 px.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/check.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { eachBrowser, launch } from './browsers.js';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const format = (n) => n.toLocaleString('en');

const seed = '7';
const rolls = 100010;
const text = execFileSync(native, [seed, String(rolls)], { encoding: 'latin1' });
const lines = text.split('\n'); // the header's two lines, then a row of ten rolls a line

// The native text with roll `roll`'s second die changed; returns the text and both pairs.
function dieChanged(roll) {
  const row = 2 + Math.floor(roll / 10);
  const pair = [...lines[row].matchAll(/[1-6]-[1-6]/g)][roll % 10];
  const original = pair[0];
  const changed = `${original[0]}-${(Number(original[2]) % 6) + 1}`;
  const changedLines = [...lines];
  changedLines[row] = lines[row].slice(0, pair.index) + changed + lines[row].slice(pair.index + 3);
  return { text: changedLines.join('\n'), original, changed };
}

// The rolls of the native text as [first, second] pairs, in order.
const pairs = lines
  .slice(2)
  .flatMap((line) => line.trim().split(/\s+/).slice(1))
  .map((pair) => pair.split('-').map(Number));
const csv = (sum = (a, b) => a + b) =>
  'roll,first,second,sum\r\n' + pairs.map(([a, b], i) => `${i},${a},${b},${sum(a, b, i)}\r\n`).join('');

// Bytes that are no table, the same on every run.
const randomBytes = Buffer.concat(
  Array.from({ length: 128 }, (_, i) => createHash('sha256').update(`dice ${i}`).digest()),
);

const changedDie = dieChanged(4213);
const wrongSumRoll = 777;

// Each source, how the page is given it, the seed typed, and what the verdict must be.
const sources = [
  {
    name: "the table's text",
    give: 'file',
    bytes: text,
    verdict: /^This is the table of seed 7 and 100,010 rolls: every roll matches\.$/,
  },
  {
    name: 'a die changed',
    give: 'file',
    bytes: changedDie.text,
    verdict: new RegExp(
      `^Roll 4,213 differs: the file has ${changedDie.changed} where seed 7 gives ${changedDie.original}\\. ` +
        '1 of 100,010 rolls differs; rolls 0 to 4,212 match\\.$',
    ),
  },
  {
    name: 'CR LF line ends',
    give: 'drop',
    bytes: text.replaceAll('\n', '\r\n'),
    verdict: /^This is the table of seed 7 and 100,010 rolls: every roll matches\..*CR LF/,
  },
  { name: 'a CSV with the seed', give: 'drop', bytes: csv(), seed, verdict: /^.*seed 7.*: every roll matches\.$/ },
  {
    name: 'a CSV whose sum is wrong',
    give: 'file',
    bytes: csv((a, b, i) => (i === wrongSumRoll ? a + b + 1 : a + b)),
    seed,
    verdict: new RegExp(`^Roll ${wrongSumRoll} differs: `),
  },
  { name: 'a CSV without the seed', give: 'file', bytes: csv(), verdict: /^The file has no header: give the seed/ },
  {
    name: 'rows pasted with the seed',
    give: 'paste',
    bytes: lines.slice(2 + 998, 2 + 1003).join('\n') + '\n',
    seed,
    verdict: /^These are rolls 9,980 to 10,029 of the table of seed 7: every roll matches\.$/,
  },
  { name: 'an empty file', give: 'file', bytes: '', verdict: /^Line 1 is not a row of a table: the file is empty\.$/ },
  { name: 'random bytes', give: 'file', bytes: randomBytes, verdict: /^Line 1 is not a row of a table: / },
];

// Gives the page `source` (a file chosen, a file dropped or text pasted), types its seed, starts
// the check and resolves to the verdict shown.
async function check(page, folder, { name, give, bytes, seed: typed = '' }) {
  await page.$eval('#check-seed', (field, value) => (field.value = value), typed);
  await page.$eval('#check-verdict', (verdict) => (verdict.textContent = ''));
  if (give === 'paste') {
    await page.$eval('#check-text', (field, value) => (field.value = value), bytes);
    await page.click('#check-text-start');
  } else {
    const path = join(folder, `${name.replaceAll(' ', '-')}.txt`);
    writeFileSync(path, typeof bytes === 'string' ? Buffer.from(bytes, 'latin1') : bytes);
    if (give === 'file') {
      await (await page.$('#check-file')).uploadFile(path);
    } else {
      await page.evaluate(
        (base64, fileName) => {
          const transfer = new DataTransfer();
          const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          transfer.items.add(new File([data], fileName));
          const drop = document.getElementById('check-drop');
          drop.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        },
        readFileSync(path).toString('base64'),
        basename(path),
      );
    }
    await page.waitForFunction(
      (fileName) =>
        !document.getElementById('check-file-start').disabled &&
        document.getElementById('check-file-name').textContent.startsWith(`${fileName}, `),
      {},
      basename(path),
    );
    await page.click('#check-file-start');
  }
  await page
    .waitForFunction(() => document.getElementById('check-verdict').textContent !== '', { timeout: 60000 })
    .catch((error) => assert.fail(`${name}: no verdict (${error.message})`));
  return page.$eval('#check-verdict', (verdict) => verdict.textContent);
}

// Before the page's scripts: what the worker sent a check answers, and whether it was ended.
function watchWorkers(page) {
  return page.evaluateOnNewDocument(() => {
    window.workerEvents = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        this.events = [];
        this.addEventListener('message', ({ data }) => this.events.push({ answer: data.type, ...data }));
      }
      postMessage(message, ...rest) {
        if (message?.type === 'check') {
          window.workerEvents = this.events;
        }
        this.events.push({ sent: message?.type });
        super.postMessage(message, ...rest);
      }
      terminate() {
        this.events.push({ ended: true });
        super.terminate();
      }
    };
  });
}

// A folder of the test's for the files it hands the page, removed after the browser's tests.
function testFolder() {
  const path = mkdtempSync(join(tmpdir(), 'dice-check-'));
  return { path, close: () => rmSync(path, { recursive: true, force: true }) };
}

eachBrowser('', (session, name) => {
  test("each source is checked by the program's check, its verdict in the live region", async () => {
    const page = await session.browser.newPage();
    await page.goto(session.server.url);
    await page.waitForSelector('#check:not([hidden])');
    assert.equal(await page.$eval('#check-verdict', (verdict) => verdict.getAttribute('role')), 'status');
    for (const source of sources) {
      assert.match(await check(page, session.folder.path, source), source.verdict, source.name);
    }
    await page.close();
  });

  // A large file, read for long enough to be stopped in its middle: the worker answers the
  // cancel itself (a worker that never looked at its messages would be ended without an answer),
  // having read part of the file, and the focus goes back to the button that started it.
  test('Cancel stops the check in the middle of a large file', async () => {
    const big = join(session.folder.path, 'big.txt');
    execFileSync('sh', ['-c', `"$0" 7 400000000 > "$1"`, native, big]);
    const size = statSync(big).size;
    const page = await session.browser.newPage();
    await watchWorkers(page);
    await page.goto(session.server.url);
    await page.waitForSelector('#check:not([hidden])');
    await (await page.$('#check-file')).uploadFile(big);
    await page.waitForFunction(() => !document.getElementById('check-file-start').disabled);
    await page.click('#check-file-start');
    await page.waitForFunction(() => document.getElementById('check-progress').value > 0, { timeout: 20000 });
    assert.match(await page.$eval('#check-progress-text', (line) => line.textContent), / of 2\.\d+ GB \(\d+%\)$/);
    await page.focus('#check-cancel');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.workerEvents.some((event) => event.ended), { timeout: 20000 });
    const events = await page.evaluate(() => window.workerEvents);
    const ends = events.filter((event) => ['cancelled', 'check', 'error'].includes(event.answer));
    assert.equal(ends.length, 1, JSON.stringify(ends));
    assert.equal(ends[0].answer, 'cancelled');
    assert.ok(ends[0].read > 0 && ends[0].read < size, `read ${ends[0].read} of ${size}`);
    assert.match(await page.$eval('#check-verdict', (verdict) => verdict.textContent), /^Cancelled after .* of 2\.\d+ GB\.$/);
    assert.ok(await page.$eval('#check-progress-box', (box) => box.hidden), 'the progress is hidden');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'check-file-start');
    rmSync(big);
    await page.close();
  });

  test('by the keyboard alone: the text is pasted, the seed typed and the check started', async () => {
    const page = await session.browser.newPage();
    await page.goto(session.server.url);
    await page.waitForSelector('#check:not([hidden])');
    await page.focus('#check-heading').catch(() => {});
    await page.evaluate(() => document.activeElement?.blur());
    // The panel's controls in the order Tab reaches them (the file's button once a file is chosen).
    const order = [];
    for (let i = 0; i < 80 && order.at(-1) !== 'check-seed'; i++) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      if (id.startsWith('check-')) {
        order.push(id);
      }
    }
    assert.deepEqual(order, ['check-file', 'check-text', 'check-text-start', 'check-seed']);
    await page.keyboard.type(seed);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'check-text');
    await page.keyboard.type(lines.slice(2 + 40, 2 + 42).join('\n'));
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('check-verdict').textContent !== '', { timeout: 20000 });
    assert.match(
      await page.$eval('#check-verdict', (verdict) => verdict.textContent),
      /^These are rolls 400 to 419 of the table of seed 7: every roll matches\./,
    );
    await page.close();
  });

  // Firefox takes its colour scheme from a preference read when it starts: a browser for each.
  for (const scheme of ['light', 'dark']) {
    test(`no accessibility violation in the ${scheme} colour scheme, and nothing sideways at 375 px`, async () => {
      const override = { 'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 };
      const own = name === 'firefox' ? await launch(name, { extraPrefsFirefox: override }) : null;
      const page = await (own ?? session.browser).newPage();
      try {
        if (!own) {
          await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        }
        await page.goto(session.server.url);
        await page.waitForSelector('#check:not([hidden])');
        assert.ok(await page.evaluate((query) => matchMedia(query).matches, `(prefers-color-scheme: ${scheme})`));
        await check(page, session.folder.path, sources[1]);
        for (const [width, height] of [
          [1280, 800],
          [375, 667],
        ]) {
          await page.setViewport({ width, height });
          await page.evaluate(axeSource);
          const found = await page.evaluate(async () => {
            const results = await window.axe.run(document.getElementById('check'), {
              resultTypes: ['violations', 'incomplete'],
            });
            return [...results.violations, ...results.incomplete]
              .filter((rule) => rule.nodes.length > 0)
              .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
          });
          assert.deepEqual(found, [], `${width} px wide`);
          const widths = await page.evaluate(() => ({
            screen: document.documentElement.clientWidth,
            page: document.documentElement.scrollWidth,
            panel: document.getElementById('check').scrollWidth,
          }));
          assert.ok(widths.page <= widths.screen && widths.panel <= widths.screen, JSON.stringify(widths));
        }
      } finally {
        await page.close();
        await own?.close();
      }
    });
  }
}, { folder: testFolder });
