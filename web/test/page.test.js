// The page in headless Chromium and Firefox, against the native program: its preview, its
// download, its link, its progress and cancel, the keyboard alone, tables made in a worker only,
// the worker's refusal of a job it does not understand, the files it keeps in any folder, offline
// use once loaded, and the note shown from a file. (How long the main thread is kept busy while a
// table is made is a figure of bench/web_download.sh.)
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/
//
// Each browser saves its downloads into a folder of the test's, where they are compared.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { eachBrowser, launch, pageRoot, privateFiles, serve } from './browsers.js';
import { jobEnd, nothingWritten, recordWork, saveDownloads, shown, tableAddress, waitFor } from './page-jobs.js';
import { bytesText } from '../bytes-text.js';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');

// The arguments of the shared output cases: a seed read from letters after digits, wrapped seeds,
// counts of 0 and below (none printed), and tables larger than the preview; and numbers longer
// than JavaScript's numbers hold exactly, which only the program's reader wraps right.
const cases = [
  ['1', '25'],
  ['5489', '10'],
  ['0', '1'],
  ['-1', '10'],
  ['4294967296', '10'],
  ['12abc', '7xyz'],
  ['5', '0'],
  ['5', '-3'],
  ['5', '2147483648'],
  ['3', '100001'],
  ['7', '200000'],
  ['99999999999999999999', '18446744073709551626'],
];
// Those whose whole table is downloaded too.
const downloaded = new Set(['1 25', '12abc 7xyz', '3 100001', '7 200000']);

const expectedCache = new Map();
function expected(seed, rolls) {
  const key = `${seed} ${rolls}`;
  if (!expectedCache.has(key)) {
    expectedCache.set(key, execFileSync(native, [seed, rolls], { maxBuffer: 1 << 30 }));
  }
  return expectedCache.get(key);
}

// What the preview must show: the header of the native program's table, its two lines (the rows
// are in the view, view.test.js).
function expectedPreview(seed, rolls) {
  const lines = expected(seed, rolls).toString('latin1').split(/(?<=\n)/);
  return lines.slice(0, 2).join('');
}

// The version folder of the page assembled in `folder`.
function versionFolder(folder) {
  return readdirSync(folder).find((name) => /^[0-9a-f]{16}$/.test(name));
}

eachBrowser('', (session, name) => {
  // Clicks the download button and waits for the file; returns its bytes and the file name the
  // page gave it.
  function download(page) {
    return session.saver.download(page, '#download', (end) => end.max);
  }

  test('the link shows the preview of the native table, and the download is its bytes', async () => {
    const page = await session.browser.newPage();
    for (const [seed, rolls] of cases) {
      const key = `${seed} ${rolls}`;
      await page.goto(tableAddress(session.server.url, seed, rolls));
      assert.equal(await shown(page, session.server.url, seed, rolls), expectedPreview(seed, rolls), `preview of ${key}`);
      const empty = expected(seed, rolls).length === 0;
      assert.equal(await page.$eval('#download', (button) => button.disabled), empty, `download offered for ${key}`);
      if (downloaded.has(key)) {
        const file = await download(page);
        assert.ok(file.bytes.equals(expected(seed, rolls)), `downloaded table of ${key}`);
        const header = expected(seed, rolls).toString('latin1').match(/^RNG Seed = (\d+)\nNumber of rolls = (\d+)\n/);
        assert.equal(file.name, `dice-${header[1]}-${header[2]}.txt`);
      }
    }
    await page.close();
  });

  test('by keyboard alone: fields, show, link, copy', async () => {
    const page = await session.browser.newPage();
    await page.goto(session.server.url);
    await shown(page, session.server.url, '1', '25');
    for (let i = 0; i < 10 && (await page.evaluate(() => document.activeElement.id)) !== 'seed'; i++) {
      await page.keyboard.press('Tab');
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'seed');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('-1');
    await page.keyboard.press('Tab');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('12500');
    await page.keyboard.press('Enter');
    const text = await shown(page, session.server.url, '-1', '12500');
    assert.equal(text, expectedPreview('-1', '12500'));
    assert.equal(page.url(), tableAddress(session.server.url, '-1', '12500'), 'the address holds the table');
    // The link, opened elsewhere, shows the same table.
    const other = await session.browser.newPage();
    await other.goto(await page.$eval('#link', (link) => link.href));
    assert.equal(await shown(other, session.server.url, '-1', '12500'), text);
    await other.close();
    if (name === 'chromium') {
      await session.browser.defaultBrowserContext().overridePermissions(new URL(session.server.url).origin, [
        'clipboard-read',
        'clipboard-write',
        'clipboard-sanitized-write',
      ]);
      await page.focus('#copy');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.getElementById('copy').textContent === 'Copied');
      const rows = await page.$eval('#view-rows', (element) => element.textContent);
      assert.ok(rows.length > 0);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), rows);
    }
    await page.close();
  });

  test('cancelling stops the work and removes its file', async () => {
    const page = await session.browser.newPage();
    const savedBefore = session.saver.saved();
    await page.goto(tableAddress(session.server.url, '1', '2147483640'));
    await shown(page, session.server.url, '1', '2147483640');
    await page.click('#download');
    await page.waitForFunction(() => document.getElementById('progress').value > 0, { timeout: 20000 });
    await page.click('#cancel');
    const end = await jobEnd(page);
    assert.match(end.status, /^Cancelled/);
    assert.ok(end.value < end.max);
    await nothingWritten(page);
    assert.equal(await page.$eval('#progress', (progress) => progress.value), 0, 'the bar is emptied');
    assert.equal(await page.$eval('#download', (button) => button.disabled), false);
    assert.deepEqual(session.saver.saved(), savedBefore, 'nothing is downloaded');
    await page.close();
  });

  if (name === 'chromium') {
    test('opened from a file, the page says that it needs a server', async () => {
      const page = await session.browser.newPage();
      await page.goto(`file://${join(pageRoot, 'index.html')}`);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await page.$eval('#needs-server', (note) => note.hidden), false);
      assert.equal(await page.$eval('#table-form', (form) => form.hidden), true);
      await page.close();
    });
  }

  test('tables are made in workers: the main thread compiles no WebAssembly', async () => {
    const page = await session.browser.newPage();
    await recordWork(page);
    await page.goto(tableAddress(session.server.url, '3', '100001'));
    await shown(page, session.server.url, '3', '100001');
    const file = await download(page);
    assert.ok(file.bytes.equals(expected('3', '100001')));
    assert.deepEqual(
      (await page.evaluate(() => window.jobsSent)).filter((type) => type === 'file'),
      ['file'],
      'the file is made by a worker',
    );
    assert.equal(await page.evaluate(() => window.mainThreadWasm), 0, 'no table code on the main thread');
    await page.close();
  });

  test('a download takes the fields as they read, once, and the address follows', async () => {
    const page = await session.browser.newPage();
    await recordWork(page);

    await page.goto(tableAddress(session.server.url, '1', '25'));
    await shown(page, session.server.url, '1', '25');
    for (const [field, value] of [
      ['#rolls', '35'],
      ['#seed', '2'],
    ]) {
      await page.$eval(field, (input, text) => (input.value = text), value);
      const seed = await page.$eval('#seed', (input) => input.value);
      const rolls = await page.$eval('#rolls', (input) => input.value);
      const file = await download(page);
      assert.ok(file.bytes.equals(expected(seed, rolls)), `the table of ${seed} ${rolls}, as the fields read`);
      assert.equal(page.url(), tableAddress(session.server.url, seed, rolls), 'the address holds the table downloaded');
      assert.equal(await shown(page, session.server.url, seed, rolls), expectedPreview(seed, rolls));
    }

    // Two clicks at once start one job: after Cancel, nothing is written.
    await page.goto(tableAddress(session.server.url, '1', '2147483640'));
    await shown(page, session.server.url, '1', '2147483640');
    await page.$eval('#download', (button) => {
      button.click();
      button.click();
    });
    await page.waitForFunction(() => document.getElementById('progress').value > 0, { timeout: 20000 });
    // Another table shown meanwhile offers no second download.
    await page.$eval('#rolls', (input) => (input.value = '2147483630'));
    await page.click('#show');
    await shown(page, session.server.url, '1', '2147483630');
    assert.equal(await page.$eval('#download', (button) => button.disabled), true, 'one download at a time');
    await page.click('#cancel');
    await jobEnd(page);
    await nothingWritten(page);
    assert.deepEqual(
      (await page.evaluate(() => window.jobsSent)).filter((type) => type === 'file'),
      ['file'],
      'one job for the two clicks',
    );
    await page.close();
  });

  test('a link reads as the program reads it, and a refused input leaves no table', async () => {
    const page = await session.browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${session.server.url}?seed=5%0A3&rolls=1%0D%0A0`);
    await page.waitForFunction(() => document.getElementById('summary').textContent !== '', { timeout: 20000 });
    assert.equal(await page.$eval('#seed', (input) => input.value), '5 3');
    assert.equal(await page.$eval('#preview', (element) => element.textContent), expectedPreview('5\n3', '1\r\n0'));

    await page.$eval('#seed', (input) => (input.value = '7'.repeat(300001)));
    await page.click('#show');
    await page.waitForFunction(() => document.getElementById('summary').textContent.startsWith('No table'), {
      timeout: 20000,
    });
    const state = await page.evaluate(() => ({
      preview: document.getElementById('preview').textContent,
      download: document.getElementById('download').disabled,
      copy: document.getElementById('copy').disabled,
      link: document.getElementById('link').hidden,
      view: document.getElementById('view').hidden,
      counts: document.getElementById('counts').hidden,
    }));
    const cleared = { preview: '', download: true, copy: true, link: true, view: true, counts: true };
    assert.deepEqual(state, cleared, 'nothing of the old table stays');

    // On a phone's screen, Enter brings the table into view.
    await page.setViewport({ width: 375, height: 300 });
    await page.$eval('#seed', (input) => (input.value = '1'));
    await page.$eval('#rolls', (input) => (input.value = '30'));
    await page.evaluate(() => scrollTo(0, 0));
    await page.focus('#rolls');
    await page.keyboard.press('Enter');
    await shown(page, session.server.url, '1', '30');
    await page.waitForFunction(() => {
      const box = document.getElementById('summary').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight;
    });

    await page.$eval('#rolls', (input) => (input.value = 'abc'));
    await page.click('#show');
    await page.waitForFunction(() => /reads as 0/.test(document.getElementById('summary').textContent), {
      timeout: 20000,
    });
    assert.deepEqual(errors, [], 'no uncaught error');
    await page.close();
  });

  test("a tab's file stays while it offers it, and goes when the tab does", async () => {
    const context = await session.browser.createBrowserContext();
    const first = await context.newPage();
    await first.goto(tableAddress(session.server.url, '3', '100001'));
    await shown(first, session.server.url, '3', '100001');
    await first.click('#download');
    assert.match((await jobEnd(first)).status, /^Done/);
    await first.waitForFunction(() => !document.getElementById('storage').hidden);
    const size = bytesText(expected('3', '100001').length);
    assert.equal(
      await first.$eval('#storage-text', (text) => text.textContent),
      `The page keeps ${size} of table files in this browser.`,
    );
    const second = await context.newPage();
    await second.goto(session.server.url);
    await shown(second, session.server.url, '1', '25');
    // The storage is shown once the files of closed tabs have been removed.
    await second.waitForFunction(() => !document.getElementById('storage').hidden);
    assert.deepEqual(
      (await privateFiles(second)).map((file) => file.size),
      [expected('3', '100001').length],
      "another tab leaves this tab's file, whole",
    );
    assert.match(
      await second.$eval('#storage-text', (text) => text.textContent),
      new RegExp(`^The page keeps ${size} of table files in this browser \\(${size} of them for its other open tabs`),
    );
    await first.close();
    await waitFor(async () => (await privateFiles(second)).length === 0);
    await context.close();
  });

  // Job messages that a page of another version could send: each is refused, with the field
  // named, and nothing is written anywhere. (A folder given as undefined, which cannot be passed
  // from here, is the next test's.)
  const refusedJobs = [
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', name: 'x.txt' }, /without its folder/],
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', folder: 'other', name: 'x.txt' }, /folder is "other"/],
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', folder: 'tables' }, /without its name/],
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', folder: 'tables', name: '../x.txt' }, /name is "\.\.\/x\.txt"/],
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', folder: 'tables', name: '..' }, /name is "\.\."/],
    [{ type: 'file', id: 'a', seed: 1, rolls: '25', folder: 'tables', name: 'x.txt' }, /seed is 1, not a text/],
    [{ type: 'file', id: 'a', seed: '1', rolls: '25', folder: 'tables', name: 'x.txt', at: 0 }, /does not know: at/],
    [{ type: 'header', id: 1, seed: '1', rolls: '25', rows: 0 }, /does not know: rows/],
    [{ type: 'header', id: 1, seed: '1' }, /without its rolls/],
    [{ type: 'preview', id: 1, seed: '1', rolls: '25', rows: 0 }, /no job of type "preview"/],
    [{ type: 'rows', id: 1, seed: '1', rolls: '25', first: 0.5, count: 1 }, /first is 0\.5/],
    [{ type: 'rows', id: 1, seed: '1', rolls: '25', first: 0, count: '1' }, /count is "1"/],
    [{ type: 'counts', id: null, seed: '1', rolls: '25', from: 0, to: 30 }, /id is null/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25' }, /without its from/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25', from: 0 }, /without its to/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25', from: 0, to: -1 }, /to is -1/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25', from: '0', to: 30 }, /from is "0"/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25', from: 20, to: 10 }, /to 10 is below its from 20/],
    [{ type: 'counts', id: 1, seed: '1', rolls: '25', from: 0, to: 30, parts: 2 }, /does not know: parts/],
    [{ type: 'fit', id: 1 }, /fit job without its parts/],
    [{ type: 'fit', id: 1, pairs: [new Array(36).fill(1)] }, /fit job without its parts/],
    [{ type: 'fit', id: 1, parts: new Array(36).fill(1) }, /parts is 1,.*, not an array of arrays of 36/],
    [{ type: 'fit', id: 1, parts: [[1, 2]] }, /parts is 1,2, not an array of arrays of 36/],
    [{ type: 'fit', id: 1, parts: [new Array(36).fill(1), new Array(36).fill(2 ** 32)] }, /not an array of arrays of 36 whole numbers below 2\^32/],
    [{ type: 'fit', id: 1, parts: [[...new Array(35).fill(1), -1]] }, /parts is .*,-1, not/],
    [{ type: 'fit', id: 1, parts: [new Array(36).fill('1')] }, /not an array of arrays of 36/],
    [{ type: 'roll-index', id: 1 }, /roll-index job without its text/],
    [{ type: 'roll-index', id: 1, text: 500 }, /text is 500, not a text/],
    [{ type: 'roll-index', id: 1, text: '5', at: 5 }, /does not know: at/],
    [{ type: 'check', id: 1, file: 'RNG Seed = 1', seed: '' }, /file is "RNG Seed = 1", not a file/],
    [{ type: 'check', id: 1, file: {}, seed: '' }, /file is \[object Object\], not a file/],
    [{ type: 'check-plan', id: 1, seed: '', parts: 4 }, /check-plan job without its file/],
    [{ type: 'check-part', id: 1, file: 'x', seed: '', rolls: '', kind: 'first', from: 0, to: 0 }, /file is "x", not a file/],
    [{ type: 'check-plan', id: 1, file: 'a file', seed: '', parts: 17 }, /parts is 17, not a whole number from 1 to 16/],
    [{ type: 'check-part', id: 1, file: 'a file', seed: '', rolls: '', kind: 'csv', from: 0, to: 0 }, /kind is "csv", not first or rows/],
    [{ type: 'check-part', id: 1, file: 'a file', seed: '', rolls: '', kind: 'rows', from: 2 ** 32, to: 0 }, /from is 4294967296, not a whole/],
    [{ type: 'check-part', id: 1, file: 'a file', seed: '', rolls: '', kind: 'rows', from: 0 }, /without its to/],
    [{ type: 'check-sum', id: 1, records: [] }, /records is , not an array of arrays of numbers/],
    [{ type: 'check-sum', id: 1, records: [[1, 2], ['3']] }, /records is 1,2,3, not an array of arrays/],
    [{ type: 'check-sum', id: 1 }, /check-sum job without its records/],
    [{ type: 'table', id: 1, seed: '1', rolls: '25' }, /no job of type "table"/],
  ];

  test('the worker refuses a job message it does not understand, and writes nothing', async () => {
    const page = await session.browser.newPage();
    await page.goto(tableAddress(session.server.url, '1', '25'));
    await shown(page, session.server.url, '1', '25');
    const answers = await page.evaluate(
      async (worker, jobs) => {
        const answers = [];
        for (const given of jobs) {
          // A file named "a file" goes as one (a Blob), which cannot be passed from here.
          const job = given.file === 'a file' ? { ...given, file: new Blob(['RNG Seed = 1\n']) } : given;
          const running = new Worker(new URL(worker, location.href), { type: 'module' });
          answers.push(
            await new Promise((resolve) => {
              running.onmessage = ({ data }) => resolve(data);
              running.onerror = (event) => resolve({ type: 'worker error', message: event.message });
              running.postMessage(job);
            }),
          );
          running.terminate();
        }
        return answers;
      },
      `${versionFolder(pageRoot)}/table-worker.js`,
      refusedJobs.map(([job]) => job),
    );
    refusedJobs.forEach(([job, reason], i) => {
      const answer = answers[i];
      assert.equal(answer.type, 'error', JSON.stringify(job));
      assert.equal(answer.id, job.id, `the job's own id: ${JSON.stringify(job)}`);
      assert.match(answer.message, reason, JSON.stringify(job));
    });
    assert.deepEqual(await privateFiles(page), [], 'nothing written');
    await page.close();
  });

  test('a page whose file job the worker refuses says so, and nothing is written', async () => {
    const page = await session.browser.newPage();
    // The page of a version that sent no folder.
    await page.evaluateOnNewDocument(() => {
      const PageWorker = window.Worker;
      window.Worker = class extends PageWorker {
        postMessage(message, ...rest) {
          super.postMessage(message?.type === 'file' ? { ...message, folder: undefined } : message, ...rest);
        }
      };
    });
    await page.goto(tableAddress(session.server.url, '1', '25'));
    await shown(page, session.server.url, '1', '25');
    await page.click('#download');
    assert.match((await jobEnd(page)).status, /^Failed: the worker refused a file job whose folder is undefined/);
    assert.equal(await page.$eval('#saved', (element) => element.hidden), true);
    await nothingWritten(page);
    await page.close();
  });

  test("what the page keeps and frees is every file in the origin's private storage, in any folder", async () => {
    const context = await session.browser.createBrowserContext();
    const first = await context.newPage();
    await first.goto(tableAddress(session.server.url, '3', '100001'));
    await shown(first, session.server.url, '3', '100001');
    await first.click('#download');
    assert.match((await jobEnd(first)).status, /^Done/);
    const [made] = await privateFiles(first);
    const firstTab = made.path.split('/')[1].split('.')[0];

    // Files in other folders, as a page of another version may have left: one of the first
    // tab's, which is open, and one of a tab that is closed.
    const second = await context.newPage();
    await second.goto(session.server.url);
    await shown(second, session.server.url, '1', '25');
    await second.evaluate(async (tab) => {
      const write = async (path, size) => {
        const parts = path.split('/');
        let folder = await navigator.storage.getDirectory();
        for (const part of parts.slice(0, -1)) {
          folder = await folder.getDirectoryHandle(part, { create: true });
        }
        const writable = await (await folder.getFileHandle(parts.at(-1), { create: true })).createWritable();
        await writable.write(new Uint8Array(size));
        await writable.close();
      };
      await write(`undefined/${tab}.2.dice-1-30.txt`, 1000);
      await write('left/over/closed-tab.1.dice-1-30.txt', 500);
    }, firstTab);
    await second.waitForFunction(() => !document.getElementById('storage').hidden);
    await second.click('#free-storage');
    const kept = bytesText(made.size + 1000);
    await second.waitForFunction(
      (text) => document.getElementById('storage-text').textContent === text,
      { timeout: 60000 },
      `The page keeps ${kept} of table files in this browser (${kept} of them for its other open tabs, which keep theirs).`,
    );
    assert.deepEqual(
      (await privateFiles(second)).map((file) => file.path),
      [made.path, `undefined/${firstTab}.2.dice-1-30.txt`],
      "a closed tab's file goes, in any folder; an open tab's stays",
    );

    await first.close();
    await waitFor(async () => (await privateFiles(second)).length === 0);
    const folders = await second.evaluate(async () => {
      const names = [];
      for await (const name of (await navigator.storage.getDirectory()).keys()) {
        names.push(name);
      }
      return names;
    });
    assert.deepEqual(folders, ['tables'], 'the folders left empty go, but the tables folder');
    await context.close();
  });

  // In both colour schemes, at a desktop's and a phone's width: before a table, with one, with
  // a roll refused (its field and message in the colour of a refusal), and during a download. Firefox takes its colour scheme from a preference read when it starts,
  // so it gets a browser of its own for each.
  for (const scheme of ['light', 'dark']) {
    test(`no accessibility violation in the ${scheme} colour scheme, at either width, at each step`, async () => {
      const override = { 'layout.css.prefers-color-scheme.content-override': scheme === 'dark' ? 0 : 1 };
      const own = name === 'firefox' ? await launch(name, { extraPrefsFirefox: override }) : null;
      const page = await (own ?? session.browser).newPage();
      try {
        if (!own) {
          await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        }
        const check = async (step) => {
          const query = `(prefers-color-scheme: ${scheme})`;
          assert.ok(await page.evaluate((text) => matchMedia(text).matches, query), query);
          for (const [width, height] of [
            [1280, 800],
            [375, 667],
          ]) {
            await page.setViewport({ width, height });
            await page.evaluate(axeSource);
            const found = await page.evaluate(async () => {
              const results = await window.axe.run(document, {
                resultTypes: ['violations', 'incomplete'],
                elementRef: true,
              });
              // Where axe cannot measure a text's contrast (an SVG's labels, whose background it
              // cannot find; text that a scrolling box partly hides at a phone's width; a cell of
              // one or two characters), it leaves the text to be reviewed. Such text in the page's
              // own text colour (SVG text filled with it) is on the page's backgrounds, a pair that
              // axe measures everywhere else; any other colour stays a finding.
              const inTextColour = (element) => {
                const style = getComputedStyle(element);
                const colour = element instanceof SVGElement ? style.fill : style.color;
                return colour === getComputedStyle(document.body).color;
              };
              const reviewed = (rule) => ({
                ...rule,
                nodes: rule.id === 'color-contrast' ? rule.nodes.filter((node) => !inTextColour(node.element)) : rule.nodes,
              });
              return [...results.violations, ...results.incomplete.map(reviewed)]
                .filter((rule) => rule.nodes.length > 0)
                .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
            });
            assert.deepEqual(found, [], `${step}, ${width} px wide`);
          }
        };
        await page.goto(tableAddress(session.server.url, '1', '0'));
        await shown(page, session.server.url, '1', '0');
        await check('with no table');
        await page.goto(tableAddress(session.server.url, '1', '25'));
        await shown(page, session.server.url, '1', '25');
        await check('with a table');
        await page.type('#goto', 'zz');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('goto-error').textContent !== '');
        await check('with a roll refused');
        await page.goto(tableAddress(session.server.url, '1', '2147483640'));
        await shown(page, session.server.url, '1', '2147483640');
        await page.click('#download');
        await page.waitForFunction(() => document.getElementById('progress').value > 0, { timeout: 20000 });
        await check('during a download');
        await page.click('#cancel');
        await jobEnd(page);
      } finally {
        await page.close();
        await own?.close();
      }
    });
  }

  test('a preview worker that fails ends in a message, not in waiting', async () => {
    const broken = mkdtempSync(join(tmpdir(), 'dice-web-broken-'));
    cpSync(pageRoot, broken, { recursive: true });
    writeFileSync(join(broken, versionFolder(broken), 'table-worker.js'), "throw new Error('no worker');\n");
    const own = await serve(broken);
    const page = await session.browser.newPage();
    try {
      await page.goto(own.url);
      await page.waitForFunction(
        () => /^No table: the table's program stopped/.test(document.getElementById('summary').textContent),
        { timeout: 20000 },
      );
      assert.equal(await page.$eval('#download', (button) => button.disabled), true);
    } finally {
      await page.close();
      await own.close();
      rmSync(broken, { recursive: true, force: true });
    }
  });

  if (name === 'firefox') {
    test('in a private window, a download says in plain words what the browser refuses', async () => {
      const own = await launch(name, { extraPrefsFirefox: { 'browser.privatebrowsing.autostart': true } });
      try {
        const page = await own.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(tableAddress(session.server.url, '1', '25'));
        await shown(page, session.server.url, '1', '25');
        await page.click('#download');
        const end = await jobEnd(page);
        assert.match(end.status, /^Failed: this browser does not let the page store the file .* normal window/);
        assert.equal(await page.$eval('#saved', (element) => element.hidden), true);
        await new Promise((resolve) => setTimeout(resolve, 500));
        assert.deepEqual(errors, [], 'no uncaught error');
      } finally {
        await own.close();
      }
    });
  }

  test('once loaded, the page works offline', async () => {
    const own = await serve(pageRoot);
    const page = await session.browser.newPage();
    try {
      await page.goto(tableAddress(own.url, '1', '25'));
      await shown(page, own.url, '1', '25');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    } finally {
      await own.close();
    }
    await page.goto(tableAddress(own.url, '3', '100001'));
    assert.equal(await shown(page, own.url, '3', '100001'), expectedPreview('3', '100001'));
    const file = await download(page);
    assert.ok(file.bytes.equals(expected('3', '100001')));
    await page.close();
  });
}, { saver: saveDownloads });

