// The page printed, in headless Chromium and Firefox: each browser's print to PDF (page.pdf) read
// back as text by pdftotext, with the page's own print style. A table of up to 1,000 rows prints
// every row in order, one printed line a row, as the native program prints it, then the chart and
// the sums; a larger table prints 1,000 rows from the row at the top of the view (those of the
// native program there, or, for the largest table, of the table module run under Node, the same
// C++ code) with a line saying which; no print takes more than 50 pages, and none holds the page's
// controls. A view that has moved holds no rows to print until the new ones have come.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/print.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { eachBrowser, pageRoot } from './browsers.js';

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const maxPages = 50;
const format = (n) => n.toLocaleString('en');

// The native program's lines for `seed` and `rolls`, header and rows, without their line ends and
// the blanks that end each row (a PDF's text keeps no blank at the end of a line).
function nativeLines(seed, rolls) {
  const text = execFileSync(native, [seed, rolls], { maxBuffer: 1 << 30 }).toString('latin1');
  return text.split('\n').slice(0, -1).map((line) => line.trimEnd());
}

// The rows `first` to `first + count - 1` of a table, from the page's table module (the program's
// own code) run under Node, each with its line end: for tables too large for the native program to reach their far rows.
async function moduleRows(seed, rolls, first, count) {
  const version = readdirSync(pageRoot).find((name) => /^[0-9a-f]{16}$/.test(name));
  const { openTable } = await import(pathToFileURL(join(pageRoot, version, 'dice-table.js')).href);
  const { pull } = await openTable(seed, rolls, { from: first * 10, to: (first + count) * 10 });
  let text = '';
  for (let part = pull(); part !== null; part = pull()) {
    text += Buffer.from(part).toString('latin1');
  }
  return text.split(/(?<=\n)/);
}

function address(base, parameters) {
  const url = new URL(base);
  url.search = new URLSearchParams(parameters).toString();
  return url.href;
}

// Waits until the page's print block holds rows, and its count of the sums is shown.
async function readyToPrint(page) {
  await page.waitForFunction(() => document.getElementById('print-rows').textContent !== '', { timeout: 30000 });
  await page.waitForFunction(() => document.querySelector('#count-result table'), { timeout: 60000 });
}

// The texts of the page's controls, each shown on the screen as it is during a download (the
// progress, the saved file's line and the storage line shown): what a print must leave out.
function showControls(page) {
  return page.evaluate(() => {
    for (const id of ['progress-box', 'count-progress-box', 'saved', 'storage']) {
      document.getElementById(id).hidden = false;
    }
    document.getElementById('storage-text').textContent = 'The tables made here take 6 kB.';
    const controls = document.querySelectorAll(
      'form .hint, button, #goto-form label, #result .actions a, #progress-box label, #count-progress-box label, #saved, #storage',
    );
    return [...controls].map((control) => control.textContent.replace(/\s+/g, ' ').trim()).filter(Boolean);
  });
}

// The page printed to PDF, as text: {pages: [[line, ...], ...], text: all of it, blanks as one}.
// pdftotext lays the text out on a grid of the rows' character width, found from the header's
// first words ("RNG" and "Seed", four characters apart), so that the rows keep their blanks.
async function printed(page) {
  const pdf = await page.pdf({ format: 'A4' });
  const folder = mkdtempSync(join(tmpdir(), 'dice-print-'));
  const file = join(folder, 'page.pdf');
  try {
    writeFileSync(file, pdf);
    const run = (...options) => execFileSync('pdftotext', [...options, file, '-'], { maxBuffer: 1 << 28 }).toString();
    const words = [...run('-bbox').matchAll(/<word xMin="([\d.]+)"[^>]*>([^<]*)<\/word>/g)];
    const header = words.findIndex(([, , word], i) => word === 'RNG' && words[i + 1]?.[2] === 'Seed');
    assert.ok(header >= 0, 'the header is printed');
    const width = (Number(words[header + 1][1]) - Number(words[header][1])) / 4;
    const text = run('-layout', '-fixed', String(width));
    const pages = text.split('\f').slice(0, -1).map((page) => page.split('\n'));
    return { pages, text: text.replace(/\s+/g, ' ') };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The table's lines in the printed text: from its header on, every line that is not blank, as many
// as `count` (the lines of the pages that follow in turn), without the page's margin (the blanks
// before the header).
function tableLines({ pages }, count) {
  const lines = pages.flat();
  const start = lines.findIndex((line) => /^ *RNG Seed = /.test(line));
  assert.ok(start >= 0, 'the header is printed');
  const margin = ' '.repeat(lines[start].indexOf('R'));
  return lines
    .slice(start)
    .filter((line) => line.trim() !== '')
    .slice(0, count)
    .map((line) => (line.startsWith(margin) ? line.slice(margin.length) : line));
}

// A row in any spacing: a print of other rows (the view's, in its own font) is found by it too.
const rowPattern = /^ *\d+:( +\d-\d){10}$/;

eachBrowser('', (session) => {
  test('a table of up to 1,000 rows prints every row as the program does, then its counts, and no control', async () => {
    const page = await session.browser.newPage();
    for (const [seed, rolls] of [
      ['1', '1000'],
      ['12abc', '9999'],
      ['4294967295', '10000'],
    ]) {
      const key = `${seed} ${rolls}`;
      await page.goto(address(session.server.url, { seed, rolls }));
      await readyToPrint(page);
      const controls = await showControls(page);
      const pdf = await printed(page);
      const expected = nativeLines(seed, rolls);
      assert.deepEqual(tableLines(pdf, expected.length), expected, `${key}: the table, line by line`);
      const rows = pdf.pages.flat().filter((line) => rowPattern.test(line));
      assert.equal(rows.length, expected.length - 2, `${key}: no other row is printed`);
      assert.ok(pdf.pages.length <= maxPages, `${key}: ${pdf.pages.length} pages`);
      assert.doesNotMatch(pdf.text, /Rows [\d,]+ to [\d,]+ of /, `${key}: the whole table, with no note`);
      assert.match(pdf.text, /Every row is below/, `${key}: the summary says every row is there`);
      const afterRows = pdf.text.slice(pdf.text.indexOf(expected.at(-1).replace(/\s+/g, ' ')));
      for (const part of ['How often each sum came up', 'Sum of the two dice', "Pearson's chi-square"]) {
        assert.ok(afterRows.includes(part), `${key}: "${part}" after the rows`);
      }
      for (const control of controls) {
        assert.ok(!pdf.text.includes(control), `${key}: the control "${control}" is printed`);
      }
    }
    await page.close();
  });

  test('a larger table prints 1,000 rows from the top of the view, and says which', async () => {
    const page = await session.browser.newPage();
    // [seed, rolls, at, the table's rows, the first row printed, the header and the rows there]
    const native = (seed, rolls) => (first) => {
      const lines = nativeLines(seed, rolls);
      return lines.slice(0, 2).concat(lines.slice(2 + first, 2 + first + 1000));
    };
    const largest = (first) =>
      moduleRows('7', '2147483647', first, 1000).then((rows) =>
        ['RNG Seed = 7', 'Number of rolls = 2147483640'].concat(rows.map((row) => row.trimEnd())),
      );
    const cases = [
      ['1', '10010', undefined, 1001, 0, native('1', '10010')],
      ['3', '100001', '55555', 10001, 5555, native('3', '100001')],
      ['3', '100001', '100000', 10001, 9001, native('3', '100001')],
      ['7', '2147483647', '2000000000', 214748364, 200000000, largest],
      ['7', '2147483647', '2147483000', 214748364, 214747364, largest],
    ];
    for (const [seed, rolls, at, total, first, linesThere] of cases) {
      const key = `${seed} ${rolls} at ${at}`;
      await page.goto(address(session.server.url, at === undefined ? { seed, rolls } : { seed, rolls, at }));
      await readyToPrint(page);
      const pdf = await printed(page);
      assert.deepEqual(tableLines(pdf, 1002), await linesThere(first), `${key}: the table's header and 1,000 rows`);
      assert.equal(pdf.pages.flat().filter((line) => rowPattern.test(line)).length, 1000, `${key}: 1,000 rows`);
      const note =
        `Rows ${format(first + 1)} to ${format(first + 1000)} of ${format(total)} (rolls ${format(first * 10)} ` +
        `to ${format(first * 10 + 9999)})`;
      assert.ok(pdf.text.includes(note), `${key}: "${note}"`);
      assert.match(pdf.text, /the download holds them all/, `${key}: the download named`);
      assert.doesNotMatch(pdf.text, /Every row is below/, `${key}: no word of every row`);
      assert.ok(pdf.pages.length <= maxPages, `${key}: ${pdf.pages.length} pages`);
    }
    await page.close();
  });

  test('once the view has moved, the print holds no rows until those from its new place have come', async () => {
    const page = await session.browser.newPage();
    const [seed, rolls] = ['7', '2147483647'];
    await page.goto(address(session.server.url, { seed, rolls }));
    await readyToPrint(page);
    // The rows jobs are held back, as a busy worker would be, from the move on; then the move
    // (made once the worker has read the roll, when the address takes it), and what a print at
    // once would take.
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      window.heldJobs = [];
      window.releaseJobs = () => {
        Worker.prototype.postMessage = post;
        for (const [worker, job] of window.heldJobs) {
          worker.postMessage(job);
        }
      };
      Worker.prototype.postMessage = function (job, ...rest) {
        if (job?.type === 'rows') {
          window.heldJobs.push([this, job]);
        } else {
          post.call(this, job, ...rest);
        }
      };
      document.getElementById('goto').value = '1000000005';
      document.getElementById('goto-form').requestSubmit();
    });
    await page.waitForFunction(() => new URL(location.href).searchParams.get('at') === '1000000005');
    const atOnce = await page.evaluate(() => ({
      rows: document.getElementById('print-rows').textContent,
      note: document.getElementById('print-note').textContent,
    }));
    const waiting = 'The rows to print are still being made: print again in a moment to have them here.';
    assert.deepEqual(atOnce, { rows: '', note: waiting });
    // Once the view has rested, the print's rows are asked for; printed before they come, the page
    // says so, and prints no row.
    await page.waitForFunction(() => window.heldJobs.some(([, job]) => job.count === 1000));
    const pdf = await page.pdf({ format: 'A4' });
    const text = execFileSync('pdftotext', ['-layout', '-', '-'], { input: pdf }).toString();
    assert.ok(text.replace(/\s+/g, ' ').includes(waiting), 'the note is printed');
    assert.doesNotMatch(text, /^ *\d+: +\d-\d/m, 'no row is printed');
    await page.evaluate(() => window.releaseJobs());
    await page.waitForFunction(() => document.getElementById('print-rows').textContent !== '', { timeout: 30000 });
    const lines = (await page.$eval('#print-rows', (rows) => rows.textContent)).split(/(?<=\n)/);
    assert.deepEqual(lines.slice(2), await moduleRows(seed, rolls, 100000000, 1000), 'the rows from the new place');
    await page.close();
  });
  test('rows made for a place the view has left are not printed, and those of its new place are', async () => {
    const page = await session.browser.newPage();
    const [seed, rolls] = ['7', '2147483647'];
    await page.goto(address(session.server.url, { seed, rolls }));
    await readyToPrint(page);
    // Every rows job is held back from here on; releaseRows(first) sends the print's job for the
    // rows from `first` and resolves once the page has had its answer.
    await page.evaluate(() => {
      const post = Worker.prototype.postMessage;
      window.heldJobs = [];
      Worker.prototype.postMessage = function (job, ...rest) {
        if (job?.type === 'rows') {
          window.heldJobs.push([this, job]);
        } else {
          post.call(this, job, ...rest);
        }
      };
      window.releaseRows = (first) => {
        const index = window.heldJobs.findIndex(([, job]) => job.count === 1000 && job.first === first);
        const [[worker, job]] = window.heldJobs.splice(index, 1);
        return new Promise((resolve) => {
          worker.addEventListener('message', function answered({ data }) {
            if (data.id === job.id) {
              worker.removeEventListener('message', answered);
              resolve();
            }
          });
          post.call(worker, job);
        });
      };
      // "Go to roll" to `roll`, resolved once the view has moved there (the worker reads the
      // roll first), when the address takes it.
      window.goTo = (roll) => {
        document.getElementById('goto').value = roll;
        document.getElementById('goto-form').requestSubmit();
        return new Promise((resolve) => {
          const moved = () =>
            new URL(location.href).searchParams.get('at') === roll ? resolve() : setTimeout(moved, 5);
          moved();
        });
      };
    });
    const printJob = (first) =>
      page.waitForFunction((first) => window.heldJobs.some(([, job]) => job.count === 1000 && job.first === first), {}, first);
    const printBlock = () =>
      page.evaluate(() => ({
        rows: document.getElementById('print-rows').textContent,
        note: document.getElementById('print-note').textContent,
      }));
    const waiting = 'The rows to print are still being made: print again in a moment to have them here.';
    // The print's rows for roll 1,000,000,005 asked for, and the view moved on to 1,500,000,005
    // before they come: they come, and are not the print's.
    await page.evaluate(() => window.goTo('1000000005'));
    await printJob(100000000);
    await page.evaluate(() => window.goTo('1500000005'));
    await page.evaluate(() => window.releaseRows(100000000));
    assert.deepEqual(await printBlock(), { rows: '', note: waiting }, 'the rows of the place left');
    // Then those of the new place come, and are.
    await printJob(150000000);
    await page.evaluate(() => window.releaseRows(150000000));
    const lines = (await printBlock()).rows.split(/(?<=\n)/);
    assert.deepEqual(lines.slice(0, 2), ['RNG Seed = 7\n', 'Number of rolls = 2147483640\n']);
    assert.deepEqual(lines.slice(2), await moduleRows(seed, rolls, 150000000, 1000), 'the rows of the new place');
    assert.match((await printBlock()).note, /^Rows 150,000,001 to 150,001,000 of 214,748,364 /);
    await page.close();
  });
});
