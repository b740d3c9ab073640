// The page's CSV download in headless Chromium and Firefox: the file is the native program's table
// as comma-separated values, read here from the program's own text (a line per roll: its index,
// the two dice, their sum, CR LF), under the text download's name with .csv; it is made by a
// worker with the progress, Cancel and one job at a time of the text download; and the worker
// refuses a CSV job message it does not understand.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/csv.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { eachBrowser, pageRoot, privateFiles } from './browsers.js';
import { jobEnd, nothingWritten, recordWork, saveDownloads, shown, tableAddress } from './page-jobs.js';

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');

// The tables downloaded as CSV: the first rows of seed 1, a seed and a count read from letters
// after digits, and a table over several of the module's 256 KiB parts.
const cases = [
  ['1', '25'],
  ['12abc', '7xyz'],
  ['3', '100001'],
];

// The native program's table for the texts `seed` and `rolls`: its header's seed and rounded
// count, and its CSV, made here from its rows.
function nativeCsv(seed, rolls) {
  const text = execFileSync(native, [seed, rolls], { maxBuffer: 1 << 30 }).toString('latin1');
  const [, seedValue, rollValue] = text.match(/^RNG Seed = (\d+)\nNumber of rolls = (\d+)\n/);
  const lines = ['roll,first,second,sum'];
  for (const row of text.split('\n').slice(2, -1)) {
    const [, start, pairs] = row.match(/^ *(\d+):  ((?:[1-6]-[1-6]  ){10})$/);
    pairs
      .trim()
      .split(/ +/)
      .forEach((pair, i) => {
        const [first, second] = pair.split('-').map(Number);
        lines.push(`${Number(start) + i},${first},${second},${first + second}`);
      });
  }
  assert.equal(lines.length - 1, Number(rollValue), 'a line for each roll of the native table');
  return { seedValue, rollValue, csv: Buffer.from(lines.map((line) => `${line}\r\n`).join(''), 'latin1') };
}

eachBrowser(': the CSV download', (session) => {
  // Clicks "Download CSV" and waits for the file; returns its bytes and the name the page gave
  // it. Its size is that of the file the page made (its progress counts rolls, not bytes).
  function downloadCsv(page) {
    return session.saver.download(page, '#download-csv', async () => (await privateFiles(page))[0]?.size);
  }

  test('the CSV is the native table, a line per roll, made by a worker', async () => {
    const page = await session.browser.newPage();
    try {
      await recordWork(page);
      for (const [seed, rolls] of cases) {
        await page.goto(tableAddress(session.server.url, seed, rolls));
        await shown(page, session.server.url, seed, rolls);
        const expected = nativeCsv(seed, rolls);
        const file = await downloadCsv(page);
        assert.ok(file.bytes.equals(expected.csv), `the CSV of ${seed} ${rolls}`);
        assert.equal(file.name, `dice-${expected.seedValue}-${expected.rollValue}.csv`);
      }
      const jobs = await page.evaluate(() => window.jobsSent);
      const fileJobs = jobs.filter((type) => type === 'csv' || type === 'file');
      assert.deepEqual(fileJobs, ['csv'], 'the last table loaded made one CSV job, and no text');
      assert.equal(await page.evaluate(() => window.mainThreadWasm), 0, 'no table code on the main thread');
    } finally {
      await page.close();
    }
  });

  test('one job at a time: two clicks make one CSV job, the text waits, and Cancel removes its file', async () => {
    const page = await session.browser.newPage();
    try {
      await recordWork(page);
      const savedBefore = session.saver.saved();
      await page.goto(tableAddress(session.server.url, '1', '2147483640'));
      await shown(page, session.server.url, '1', '2147483640');
      await page.$eval('#download-csv', (button) => {
        button.click();
        button.click();
      });
      await page.waitForFunction(() => document.getElementById('progress').value > 0, { timeout: 20000 });
      const during = await page.evaluate(() => ({
        text: document.getElementById('download').disabled,
        csv: document.getElementById('download-csv').disabled,
        label: document.getElementById('progress-label').textContent,
      }));
      const busy = { text: true, csv: true, label: 'Making the CSV file' };
      assert.deepEqual(during, busy, 'no second download meanwhile');
      await page.$eval('#download', (button) => button.click());
      await page.click('#cancel');
      const end = await jobEnd(page);
      assert.match(end.status, /^Cancelled at [\d,]+ rolls/);
      await nothingWritten(page);
      assert.equal(await page.$eval('#progress', (progress) => progress.value), 0, 'the bar is emptied');
      const disabled = await page.evaluate(() =>
        ['download', 'download-csv'].map((id) => document.getElementById(id).disabled),
      );
      assert.deepEqual(disabled, [false, false], 'both downloads offered again');
      assert.deepEqual(
        (await page.evaluate(() => window.jobsSent)).filter((type) => type === 'csv' || type === 'file'),
        ['csv'],
        'one job for the clicks',
      );
      assert.deepEqual(session.saver.saved(), savedBefore, 'nothing is downloaded');
    } finally {
      await page.close();
    }
  });

  // CSV job messages that a page of another version could send: each is refused, with the field
  // named, and nothing is written anywhere.
  const good = { type: 'csv', id: 'a', seed: '1', rolls: '25', folder: 'tables', name: 'x.csv' };
  const without = (field) => Object.fromEntries(Object.entries(good).filter(([key]) => key !== field));
  const refusedJobs = [
    ...['id', 'seed', 'rolls', 'folder', 'name'].map((field) => [
      without(field),
      new RegExp(`csv job without its ${field}`),
    ]),
    [{ ...good, folder: 'other' }, /folder is "other"/],
    [{ ...good, name: '../x.csv' }, /name is "\.\.\/x\.csv"/],
    [{ ...good, name: '' }, /name is ""/],
    [{ ...good, name: '..' }, /name is "\.\."/],
    [{ ...good, seed: 1 }, /seed is 1, not a text/],
    [{ ...good, rolls: null }, /rolls is null, not a text/],
    [{ ...good, id: -1 }, /id is -1/],
    [{ ...good, rolled: 0 }, /does not know: rolled/],
  ];

  test('the worker refuses a CSV job message it does not understand, and writes nothing', async () => {
    const page = await session.browser.newPage();
    try {
      await page.goto(tableAddress(session.server.url, '1', '25'));
      await shown(page, session.server.url, '1', '25');
      const version = readdirSync(pageRoot).find((entry) => /^[0-9a-f]{16}$/.test(entry));
      const answers = await page.evaluate(
        async (worker, jobs) => {
          const answers = [];
          for (const job of jobs) {
            const running = new Worker(new URL(worker, location.href), { type: 'module' });
            answers.push(
              await new Promise((resolve) => {
                running.onmessage = ({ data }) => data.type !== 'progress' && resolve(data);
                running.onerror = (event) => resolve({ type: 'worker error', message: event.message });
                running.postMessage(job);
              }),
            );
            running.terminate();
          }
          return answers;
        },
        `${version}/table-worker.js`,
        [...refusedJobs.map(([job]) => job), good],
      );
      refusedJobs.forEach(([job, reason], i) => {
        assert.equal(answers[i].type, 'error', JSON.stringify(job));
        assert.equal(answers[i].name, 'TypeError', JSON.stringify(job));
        assert.match(answers[i].message, reason, JSON.stringify(job));
      });
      // The same message whole is a job the worker does: its file is the only one written.
      assert.equal(answers.at(-1).type, 'done', JSON.stringify(answers.at(-1)));
      assert.deepEqual(await privateFiles(page), [{ path: 'tables/x.csv', size: answers.at(-1).size }]);
    } finally {
      // Whatever was written goes, so that no other test finds it.
      await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        for await (const name of root.keys()) {
          await root.removeEntry(name, { recursive: true });
        }
      });
      await page.close();
    }
  });
}, { saver: saveDownloads });
