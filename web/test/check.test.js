// The page's "Check a table" in headless Chromium and Firefox, against the native program's table:
// each kind of source (a file chosen, a file dropped, text pasted) and what the check says of it,
// in the program's words, in the live region: the table's text, a die changed, CR LF, a CSV with
// the seed (and one whose sum is wrong, and one without the seed), rows pasted with the seed, an
// empty file and random bytes; Cancel, which the worker answers at once, in the middle of a large
// file; the keyboard alone; and axe-core in both colour schemes at a desktop's and a phone's width,
// with nothing that scrolls the page sideways at 375 px.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/check.test.js

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { browserNames, launch, serve } from './browsers.js';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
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
// the check (its button pressed where it is: the table shown as the page opens moves the panel
// down meanwhile) and resolves to the verdict shown.
async function check(page, folder, { name, give, bytes, seed: typed = '' }) {
  await page.$eval('#check-seed', (field, value) => (field.value = value), typed);
  await page.$eval('#check-verdict', (verdict) => (verdict.textContent = ''));
  if (give === 'paste') {
    await page.$eval('#check-text', (field, value) => (field.value = value), bytes);
    await page.$eval('#check-text-start', (button) => button.click());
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
    await page.$eval('#check-file-start', (button) => button.click());
  }
  await page
    .waitForFunction(() => document.getElementById('check-verdict').textContent !== '', { timeout: 60000 })
    .catch((error) => assert.fail(`${name}: no verdict (${error.message})`));
  return page.$eval('#check-verdict', (verdict) => verdict.textContent);
}

// Before the page's scripts: the browser reports `processors` processors (as it does where none
// is given), and every worker that the page sends a check job or a check's part records what it
// was sent and answered, and whether it was ended, in window.checkWorkers.
function watchWorkers(page, processors = null) {
  return page.evaluateOnNewDocument((processors) => {
    if (processors !== null) {
      Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => processors, configurable: true });
    }
    window.checkWorkers = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        this.events = [];
        this.addEventListener('message', ({ data }) => this.events.push({ answer: data.type, ...data }));
      }
      postMessage(message, ...rest) {
        if (['check', 'check-part'].includes(message?.type) && !window.checkWorkers.includes(this.events)) {
          window.checkWorkers.push(this.events);
        }
        const { file, ...fields } = message ?? {};
        this.events.push({ sent: message?.type, ...fields, ...(file ? { bytes: file.size } : {}) });
        super.postMessage(message, ...rest);
      }
      terminate() {
        this.events.push({ ended: true });
        super.terminate();
      }
    };
  }, processors);
}

for (const name of browsersTested) {
  describe(name, () => {
    let server;
    let browser;
    let folder;

    before(async () => {
      server = await serve(root);
      browser = await launch(name);
      folder = mkdtempSync(join(tmpdir(), 'dice-check-'));
    });

    after(async () => {
      await browser?.close();
      await server?.close();
      rmSync(folder, { recursive: true, force: true });
    });

    test("each source is checked by the program's check, its verdict in the live region", async () => {
      const page = await browser.newPage();
      await page.goto(server.url);
      await page.waitForSelector('#check:not([hidden])');
      assert.equal(await page.$eval('#check-verdict', (verdict) => verdict.getAttribute('role')), 'status');
      for (const source of sources) {
        assert.match(await check(page, folder, source), source.verdict, source.name);
      }
      await page.close();
    });

    // A large file, read for long enough to be stopped in its middle, in parts on four workers:
    // each answers the cancel itself (a worker that never looked at its messages would be ended
    // without an answer), having read part of its part, and is ended; the focus goes back to the
    // button that started the check.
    test('Cancel stops the check in the middle of a large file, on every worker', async () => {
      const big = join(folder, 'big.txt');
      execFileSync('sh', ['-c', `"$0" 7 400000000 > "$1"`, native, big]);
      const size = statSync(big).size;
      const page = await browser.newPage();
      await watchWorkers(page, 4);
      await page.goto(server.url);
      await page.waitForSelector('#check:not([hidden])');
      await (await page.$('#check-file')).uploadFile(big);
      await page.waitForFunction(() => !document.getElementById('check-file-start').disabled);
      await page.click('#check-file-start');
      await page.waitForFunction(() => document.getElementById('check-progress').value > 0, { timeout: 20000 });
      assert.match(await page.$eval('#check-progress-text', (line) => line.textContent), / of 2\.\d+ GB \(\d+%\)$/);
      // The bar shows the parts' bytes read added up, as their workers last said them, once each
      // has said it.
      await page.waitForFunction(
        () =>
          window.checkWorkers.length === 4 &&
          window.checkWorkers.every((events) => events.some((event) => event.answer === 'progress')),
        { timeout: 20000 },
      );
      const shown = await page.evaluate(() => ({
        value: document.getElementById('check-progress').value,
        parts: window.checkWorkers.map((events) => events.filter((event) => event.answer === 'progress').at(-1)?.read ?? 0),
      }));
      assert.equal(shown.value, shown.parts.reduce((a, b) => a + b, 0), JSON.stringify(shown));
      await page.focus('#check-cancel');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.checkWorkers.every((events) => events.some((event) => event.ended)), {
        timeout: 20000,
      });
      const workers = await page.evaluate(() => window.checkWorkers);
      assert.equal(workers.length, 4, 'a worker a part');
      for (const [i, events] of workers.entries()) {
        const part = events.find((event) => event.sent === 'check-part');
        const ends = events.filter((event) => ['cancelled', 'check-part', 'error'].includes(event.answer));
        assert.equal(ends.length, 1, `part ${i}: ${JSON.stringify(ends)}`);
        assert.equal(ends[0].answer, 'cancelled', `part ${i}`);
        assert.ok(ends[0].read > 0 && ends[0].read < part.bytes, `part ${i}: read ${ends[0].read} of ${part.bytes}`);
        assert.ok(events.findIndex((event) => event.ended) > events.indexOf(ends[0]), `part ${i}: ended after its answer`);
      }
      assert.match(await page.$eval('#check-verdict', (verdict) => verdict.textContent), /^Cancelled after .* of 2\.\d+ GB\.$/);
      assert.ok(await page.$eval('#check-progress-box', (box) => box.hidden), 'the progress is hidden');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'check-file-start');
      rmSync(big);
      await page.close();
    });

    // A text large enough to be checked in parts (16 MiB a part at least, check-panel.js), checked
    // where the browser reports one processor (in one piece) and four (in parts, each on a worker
    // of its own): the same verdict. A row missing in the first part puts the later parts' rows
    // at other bytes than planned: the page checks the file again in one piece.
    test('a large text checked in parts on several workers gives the verdict of one check', async () => {
      const rollsBig = 10_000_000;
      const whole = execFileSync(native, [seed, String(rollsBig)], { maxBuffer: 1 << 30 });
      const rowAt = (roll) => whole.indexOf(`\n${roll}:`) + 1;
      const changed = Buffer.from(whole);
      const die = rowAt(8_765_430) + '8765430:'.length + 2 * 5 + 4; // roll 8,765,432's second die
      changed[die] = 0x31 + ((changed[die] - 0x30) % 6);
      const cases = [
        ['every roll matches', whole, /: every roll matches\.$/, false],
        ['a die changed in the last part', changed, /^Roll 8,765,432 differs: /, false],
        ['cut short in a row', whole.subarray(0, 55_000_017), /^The file ends after roll /, false],
        [
          'a row missing in the first part',
          Buffer.concat([whole.subarray(0, rowAt(1_000_000)), whole.subarray(rowAt(1_000_010))]),
          /^Line 100,003 holds the row of roll 1,000,010, .* rolls 1,000,000 to 1,000,009 are missing\./,
          true,
        ],
      ];
      for (const [key, bytes, expected, again] of cases) {
        const path = join(folder, 'parts.txt');
        writeFileSync(path, bytes);
        const verdicts = [];
        for (const processors of [1, 4]) {
          const page = await browser.newPage();
          await watchWorkers(page, processors);
          await page.goto(server.url);
          await page.waitForSelector('#check:not([hidden])');
          await (await page.$('#check-file')).uploadFile(path);
          await page.waitForFunction(() => !document.getElementById('check-file-start').disabled);
          // Pressed where it is: the table shown as the page opens moves the panel down meanwhile.
          await page.$eval('#check-file-start', (button) => button.click());
          await page
            .waitForFunction(() => document.getElementById('check-verdict').textContent !== '', { timeout: 120000 })
            .catch(async (error) => {
              const events = await page.evaluate(() => window.checkWorkers);
              assert.fail(`${key}, ${processors} processors: no verdict (${error.message}): ${JSON.stringify(events)}`);
            });
          verdicts.push(await page.$eval('#check-verdict', (verdict) => verdict.textContent));
          const sent = (await page.evaluate(() => window.checkWorkers)).map((events) =>
            events.filter((event) => event.sent).map((event) => event.sent),
          );
          if (processors === 1) {
            assert.deepEqual(sent, [['check']], `${key}: one worker, the whole file`);
          } else {
            assert.equal(sent.filter((jobs) => jobs.includes('check-part')).length, 3, `${key}: three parts: ${JSON.stringify(sent)}`);
            assert.equal(sent[0].includes('check'), again, `${key}: checked again in one piece: ${JSON.stringify(sent[0])}`);
            assert.equal(sent[0].includes('check-sum'), !again, `${key}: the parts added up`);
          }
          await page.close();
        }
        assert.match(verdicts[0], expected, key);
        assert.equal(verdicts[1], verdicts[0], `${key}: in parts as in one piece`);
      }
    });

    test('by the keyboard alone: the text is pasted, the seed typed and the check started', async () => {
      const page = await browser.newPage();
      await page.goto(server.url);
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
        const page = await (own ?? browser).newPage();
        try {
          if (!own) {
            await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
          }
          await page.goto(server.url);
          await page.waitForSelector('#check:not([hidden])');
          assert.ok(await page.evaluate((query) => matchMedia(query).matches, `(prefers-color-scheme: ${scheme})`));
          await check(page, folder, sources[1]);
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
  });
}
