// The page's view of every row and its count of the sums, in headless Chromium and Firefox,
// against the native program: the rows the view shows (opened at a roll by the address's `at` or
// by "Go to roll", and moved by the keys) are the native program's lines there, far rows and the
// last row of a rounded table included; the link follows the view; "Copy" copies the rows shown;
// the counts of the sums and pairs, counted in parts by as many workers as the browser reports
// processors, the chi-square and its p-value, are those of one worker's count of the whole table
// and of the native program's output, and the chart draws them; the p-value's sentence; the
// progress is the parts' sum; Cancel ends every worker, and a count is counted again by the
// keyboard; a count that fails says why and is counted again.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/view.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { eachBrowser, pageRoot, serve } from './browsers.js';

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');

// The native program's lines (each with its line end) for `seed` and `rolls`, header and rows.
const linesCache = new Map();
function nativeLines(seed, rolls) {
  const key = `${seed} ${rolls}`;
  if (!linesCache.has(key)) {
    const text = execFileSync(native, [seed, rolls], { maxBuffer: 1 << 30 }).toString('latin1');
    linesCache.set(key, text === '' ? [] : text.split(/(?<=\n)/));
  }
  return linesCache.get(key);
}

// The last `count` lines of a table too large to keep: the native program's output streamed
// through, keeping only its end.
const tailCache = new Map();
function nativeTail(seed, rolls, count) {
  const key = `${seed} ${rolls} ${count}`;
  if (!tailCache.has(key)) {
    tailCache.set(
      key,
      new Promise((resolvePromise, reject) => {
        const child = spawn(native, [seed, rolls], { stdio: ['ignore', 'pipe', 'inherit'] });
        const kept = 100 * count; // bytes: more than `count` lines take
        let end = Buffer.alloc(0);
        child.stdout.on('data', (chunk) => {
          end = chunk.length >= kept ? chunk : Buffer.concat([end, chunk]).subarray(-kept);
        });
        child.on('error', reject);
        child.on('close', () => resolvePromise(end.toString('latin1').split(/(?<=\n)/).slice(-count)));
      }),
    );
  }
  return tailCache.get(key);
}

function address(base, parameters) {
  const url = new URL(base);
  url.search = new URLSearchParams(parameters).toString();
  return url.href;
}

// Waits until the view shows rows starting at the row labelled `label` (a roll index), and
// returns its lines.
async function rowsAt(page, label) {
  await page.waitForFunction(
    (text) => {
      const rows = document.getElementById('view-rows');
      return rows.children.length > 0 && rows.textContent.trimStart().startsWith(`${text}:`);
    },
    { timeout: 20000 },
    String(label),
  );
  return page.$eval('#view-rows', (rows) => [...rows.children].map((row) => row.textContent));
}

// The rows of the native table from the row labelled `label`, as many as `count`.
function nativeRows(seed, rolls, label, count) {
  return nativeLines(seed, rolls).slice(2 + label / 10, 2 + label / 10 + count);
}

// Counts of the native program's output: the 36 pairs and the 11 sums.
function nativeCounts(seed, rolls) {
  const pairs = new Array(36).fill(0);
  for (const line of nativeLines(seed, rolls).slice(2)) {
    for (const [, first, second] of line.matchAll(/(\d)-(\d)/g)) {
      pairs[(first - 1) * 6 + (second - 1)]++;
    }
  }
  const sums = new Array(11).fill(0);
  pairs.forEach((count, i) => (sums[Math.floor(i / 6) + (i % 6)] += count));
  return { pairs, sums };
}

// Pearson's chi-square of the sums against fair dice, and its upper tail with 10 degrees of
// freedom (for an even number of degrees the tail is a finite sum).
function chiSquare(sums) {
  const rolls = sums.reduce((a, b) => a + b, 0);
  const statistic = sums.reduce((total, count, i) => {
    const expected = (rolls * (6 - Math.abs(i - 5))) / 36;
    return total + (count - expected) ** 2 / expected;
  }, 0);
  let term = 1;
  let tail = 1;
  for (let k = 1; k < 5; k++) {
    term *= statistic / 2 / k;
    tail += term;
  }
  return { statistic, pValue: Math.exp(-statistic / 2) * tail };
}

// What the chart draws, read from its SVG: each bar's box and each fair-share mark's, in the order
// drawn, the axis's height, the sums' labels and the shares' labels.
function chartGeometry(page) {
  return page.evaluate(() => {
    const svg = document.querySelector('#count-result svg');
    // A rectangle's or a line's box, from its attributes (a browser may give no box for a bar of
    // height 0).
    const box = (element) => {
      const value = (key) => Number(element.getAttribute(key));
      const [x, y, width, height] =
        element.tagName === 'rect'
          ? [value('x'), value('y'), value('width'), value('height')]
          : [Math.min(value('x1'), value('x2')), value('y1'), Math.abs(value('x2') - value('x1')), value('y2') - value('y1')];
      return { x, y, width, height, middle: x + width / 2 };
    };
    // A label is centred on its x (text-anchor middle).
    const labels = [...svg.querySelectorAll('text')].map((text) => ({ text: text.textContent, middle: Number(text.getAttribute('x')) }));
    return {
      bars: [...svg.querySelectorAll('rect.bar')].map(box),
      marks: [...svg.querySelectorAll('line.expected')].map(box),
      axis: box(svg.querySelector('line.axis')).y,
      sums: labels.filter((label) => /^\d+$/.test(label.text)),
      shares: [...svg.querySelectorAll('text')]
        .filter((text) => /^\d+%$/.test(text.textContent))
        .map((text) => ({ share: parseFloat(text.textContent) / 100, y: Number(text.getAttribute('y')) })),
    };
  });
}

// Checks the chart against the native counts of the sums: bar i stands over the label of the sum
// i + 2 and on the axis, its height in proportion to that sum's count; mark i is across it, at the
// fair share of the sum i + 2 on the same scale, as are the shares' labels.
function assertChart({ bars, marks, axis, sums: labels, shares }, sums, key) {
  const total = sums.reduce((a, b) => a + b, 0);
  const close = (a, b, what) => assert.ok(Math.abs(a - b) <= 1e-3, `${key}: ${what}: ${a} against ${b}`);
  const tallest = sums.indexOf(Math.max(...sums));
  const scale = bars[tallest].height / (sums[tallest] / total); // units per share of the rolls
  assert.deepEqual(labels.map((label) => label.text), sums.map((_, i) => String(i + 2)), `${key}: the sums' labels`);
  sums.forEach((count, i) => {
    const sum = i + 2;
    close(bars[i].middle, labels[i].middle, `bar ${i} over the sum ${sum}`);
    close(bars[i].y + bars[i].height, axis, `bar ${i} on the axis`);
    close(bars[i].height, (count / total) * scale, `bar ${i}'s height, for ${count} of ${total}`);
    close(marks[i].middle, labels[i].middle, `mark ${i} across the sum ${sum}`);
    close(axis - marks[i].y, ((6 - Math.abs(sum - 7)) / 36) * scale, `mark ${i} at the fair share of the sum ${sum}`);
  });
  assert.ok(shares.length >= 2, `${key}: the shares' labels`);
  for (const { share, y } of shares) {
    close(axis - y, share * scale, `the label ${share * 100}%`);
  }
}

eachBrowser('', (session, name) => {
  test('opened at a roll, the view shows the native lines there, and the link holds the roll', async () => {
    const page = await session.browser.newPage();
    // [seed, rolls, at, the label of the first row shown, the roll the link holds]: the row that
    // holds the roll, but a roll past the end, or too near it for a screen of rows below, shows
    // the last rows; the link keeps the roll asked for (the table's last for one past its end).
    const cases = [
      ['1', '25', undefined, 0, null],
      ['3', '100001', '55555', 55550, '55555'],
      ['3', '100001', '100009', 'end', '100009'],
      ['3', '100001', '99995', 'end', '99995'],
      ['3', '100001', '999999999', 'end', '100009'],
      ['12abc', '7xyz', '5', 0, '5'],
      ['7', '200000', '0', 0, '0'],
      ['7', '200000', 'x', 0, null],
      ['7', '200000', '1,990', 1990, '1990'],
      ['7', '200000', '+500', 0, null],
      ['7', '200000', '10', 10, '10'],
      ['7', '200000', '199799', 199790, '199799'],
    ];
    for (const [seed, rolls, at, label, linked] of cases) {
      const key = `${seed} ${rolls} at ${at}`;
      await page.goto(address(session.server.url, at === undefined ? { seed, rolls } : { seed, rolls, at }));
      const lines = nativeLines(seed, rolls);
      const first = label === 'end' ? null : label;
      const shown = first === null ? await rowsAtEnd(page, lines) : await rowsAt(page, first);
      const screen = await page.$eval('#view', (view) => view.clientHeight);
      const start = first ?? Number(shown[0].trim().split(':')[0]);
      assert.ok(screen > 0 && shown.length >= 1, key);
      assert.deepEqual(shown, nativeRows(seed, rolls, start, shown.length), key);
      if (label === 'end') {
        assert.equal(shown.at(-1), lines.at(-1), `${key}: the last row is shown`);
      }
      const link = new URL(await page.$eval('#link', (element) => element.href));
      assert.equal(link.searchParams.get('at'), linked, `${key}: link`);
    }
    await page.close();
  });

  test('on the last screen of the largest table, the address and the link keep the roll asked for until the view moves', async () => {
    const page = await session.browser.newPage();
    await page.goto(address(session.server.url, { seed: '7', rolls: '2147483647', at: '2147483630' }));
    await page.waitForFunction(() => document.querySelector('#view-rows .target')?.textContent.startsWith('2147483630:'), {
      timeout: 20000,
    });
    const at = async () => ({
      link: new URL(await page.$eval('#link', (element) => element.href)).searchParams.get('at'),
      address: new URL(page.url()).searchParams.get('at'),
    });
    assert.deepEqual(await at(), { link: '2147483630', address: '2147483630' });
    const top = Number((await page.$eval('#view-rows', (rows) => rows.firstElementChild.textContent)).split(':')[0]);
    assert.ok(top < 2147483630, `the view's first row, ${top}, is before the row asked for`);
    // A screen up by the keyboard, that row gone from the screen: the view's first row is what
    // they name.
    await page.focus('#view');
    await page.keyboard.press('PageUp');
    const moved = await page.waitForFunction(
      (before) => {
        const first = document.getElementById('view-rows').firstElementChild?.textContent.split(':')[0];
        return Number(first) < before - 10 && first.trim();
      },
      {},
      top,
    );
    const first = await moved.jsonValue();
    await page.waitForFunction((expected) => new URL(location.href).searchParams.get('at') === expected, { timeout: 5000 }, first);
    assert.deepEqual(await at(), { link: first, address: first });
    // "Go to roll" there again: the roll typed, not the view's first row.
    await page.click('#goto', { count: 3 });
    await page.keyboard.type('2,147,483,635');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => new URL(location.href).searchParams.get('at') === '2147483635', { timeout: 5000 });
    assert.deepEqual(await at(), { link: '2147483635', address: '2147483635' });
    await page.close();
  });

  // Waits until the view shows the table's last line; returns the lines shown.
  async function rowsAtEnd(page, lines) {
    const last = lines.at(-1);
    await page.waitForFunction(
      (text) => document.getElementById('view-rows').lastElementChild?.textContent === text,
      { timeout: 20000 },
      last,
    );
    return page.$eval('#view-rows', (rows) => [...rows.children].map((row) => row.textContent));
  }

  test('the keys move through the table, and Copy copies the rows shown', async () => {
    const page = await session.browser.newPage();
    const [seed, rolls] = ['7', '200000'];
    await page.goto(address(session.server.url, { seed, rolls }));
    const lines = nativeLines(seed, rolls);
    const screen = (await rowsAt(page, 0)).length;
    await page.focus('#view');
    // [key, the label of the first row after it]
    const moves = [
      ['PageDown', (screen - 1) * 10],
      ['ArrowDown', screen * 10],
      ['ArrowUp', (screen - 1) * 10],
      ['End', 'end'],
      ['PageUp', (lines.length - 2 - screen - (screen - 1)) * 10],
      ['Home', 0],
      ['ArrowUp', 0],
    ];
    for (const [key, label] of moves) {
      await page.keyboard.press(key);
      const shown = label === 'end' ? await rowsAtEnd(page, lines) : await rowsAt(page, label);
      const start = Number(shown[0].trim().split(':')[0]);
      assert.deepEqual(shown, nativeRows(seed, rolls, start, shown.length), key);
      assert.equal(shown.length, screen, `${key}: a screen of rows`);
    }
    await page.keyboard.press('PageDown');
    const shown = await rowsAt(page, (screen - 1) * 10);
    if (name === 'chromium') {
      await session.browser
        .defaultBrowserContext()
        .overridePermissions(new URL(session.server.url).origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await page.click('#copy');
      await page.waitForFunction(() => document.getElementById('copy').textContent === 'Copied');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), shown.join(''));
    }
    await page.close();
  });

  test('"Go to roll" reaches far rows of the largest table, and its last rounded row', async () => {
    const page = await session.browser.newPage();
    const [seed, rolls] = ['7', '2147483647'];
    await page.goto(address(session.server.url, { seed, rolls, at: '2000000000' }));
    const far = await rowsAt(page, 2000000000);
    // The rows from roll 2,000,000,000 are the last ones of a table that ends there.
    const farNative = await nativeTail(seed, '2000000200', 20);
    assert.deepEqual(far, farNative.slice(0, far.length), 'rows at 2,000,000,000 from the address');
    await page.click('#goto', { count: 3 });
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    assert.deepEqual(await rowsAt(page, 0), nativeRows(seed, '2000', 0, far.length), 'roll 5');
    await page.click('#goto', { count: 3 });
    await page.keyboard.type('2147483647');
    await page.keyboard.press('Enter');
    const end = await nativeTail(seed, rolls, far.length);
    assert.deepEqual(await rowsAtEnd(page, end), end, 'the last rows of the rounded table');
    // The link names the table's last roll, which the row marked holds.
    await page.waitForFunction(() => new URL(document.getElementById('link').href).searchParams.has('at'));
    const link = new URL(await page.$eval('#link', (element) => element.href));
    assert.equal(link.searchParams.get('at'), '2147483639');
    await page.close();
  });

  // Before the page's scripts: the browser reports `processors` processors, and every worker
  // the page makes is watched (window.countWatch): the jobs sent to it, its latest progress, the
  // answers of its count and fit, its answer to a cancel, whether it was ended (and whether after
  // that answer), and when the page first tells a count worker to stop, the sum of the counted
  // rolls that the workers had reported.
  async function watchWorkers(page, processors) {
    await page.evaluateOnNewDocument((processors) => {
      Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => processors, configurable: true });
      const PageWorker = window.Worker;
      const watch = { PageWorker, workers: [], countedAtEnd: null };
      window.countWatch = watch;
      watch.counted = () => watch.workers.reduce((sum, worker) => sum + worker.counted, 0);
      window.Worker = class extends PageWorker {
        constructor(url, options) {
          super(url, options);
          const seen = { url: String(url), jobs: [], counted: 0, counts: null, fit: null, cancelled: null, ended: false };
          watch.workers.push(seen);
          this.seen = seen;
          this.addEventListener('message', ({ data }) => {
            if (data.type === 'progress' && 'counted' in data) {
              seen.counted = data.counted;
            } else if (data.type === 'counts') {
              seen.counted = data.rolls;
              seen.counts = data;
            } else if (data.type === 'fit') {
              seen.fit = data;
            } else if (data.type === 'cancelled') {
              seen.cancelled = { ...data, beforeEnd: !seen.ended };
            } else if (data.type === 'error') {
              seen.error = data;
            }
          });
        }
        postMessage(message, ...rest) {
          if (message?.type === 'cancel' && this.seen.jobs.some((job) => job.type === 'counts')) {
            watch.countedAtEnd ??= watch.counted();
          }
          this.seen.jobs.push(message);
          super.postMessage(message, ...rest);
        }
        terminate() {
          this.seen.ended = true;
          super.terminate();
        }
      };
    }, processors);
  }

  // The count workers that the page has started (those sent a counts job), as watchWorkers()
  // sees them.
  function countWorkers(page) {
    return page.evaluate(() => window.countWatch.workers.filter((worker) => worker.jobs.some((job) => job.type === 'counts')));
  }

  // Waits until every one of `workers` (their indexes in window.countWatch.workers) is ended, and
  // checks that each was told to stop and answered that it had, its count stopped, before it was
  // ended: a worker that never gives its event loop a turn cannot answer while it counts.
  async function assertStopped(page, indexes, key) {
    await page.waitForFunction(
      (indexes) => indexes.every((index) => window.countWatch.workers[index].ended),
      { timeout: 20000 },
      indexes,
    );
    const workers = await page.evaluate((indexes) => indexes.map((index) => window.countWatch.workers[index]), indexes);
    workers.forEach((worker, i) => {
      assert.ok(worker.jobs.some((job) => job.type === 'cancel'), `${key}: worker ${i} is told to stop`);
      assert.equal(worker.cancelled?.beforeEnd, true, `${key}: worker ${i} answers that it stopped, then is ended`);
    });
  }

  // The whole table counted by one worker alone, one counts job from its first roll to its end,
  // in a worker of the page's version started here: its answer.
  function countInOneWorker(page, seed, rolls, total) {
    return page.evaluate(
      (seed, rolls, total) => {
        const { PageWorker, workers } = window.countWatch;
        const worker = new PageWorker(workers[0].url, { type: 'module' });
        return new Promise((resolve) => {
          worker.onmessage = ({ data }) => data.type !== 'progress' && (worker.terminate(), resolve(data));
          worker.postMessage({ type: 'counts', id: 'one', seed, rolls, from: 0, to: total });
        });
      },
      seed,
      rolls,
      total,
    );
  }

  test('the counts of the sums and pairs, in parts, are those of one worker and of the native table', async () => {
    // [seed, rolls, the processors the browser reports, what the sentence on the chi-square
    // says]: rounded counts that the parts do not divide, ten rolls in several parts, and one
    // processor, which still counts in two parts; no p-value below 180 rolls (a sum's expected
    // count below 5), and small p-values in words.
    const noTest = /freedom\. No p-value: with fewer than 180 rolls, fair dice give the sums 2 and 12 fewer than 5/;
    const pValue = (figure) =>
      new RegExp(`freedom, p-value ${figure}\\. The p-value is the chance that fair dice.*Small ones come by chance too`);
    for (const [seed, rolls, processors, sentence] of [
      ['1', '25', 2, noTest],
      ['12abc', '7xyz', 3, noTest],
      ['1', '10', 15, noTest],
      ['1', '10', 1, noTest],
      ['1', '170', 2, noTest],
      ['1', '171', 2, pValue('0\\.\\d{3}')],
      ['3997', '1000', 2, pValue('less than 0\\.0001')],
      ['3', '100001', 7, pValue('0\\.\\d{3}')],
      ['7', '20000000', 3, pValue('0\\.\\d{3}')],
    ]) {
      const key = `${seed} ${rolls}, ${processors} processors`;
      const page = await session.browser.newPage();
      await watchWorkers(page, processors);
      await page.goto(address(session.server.url, { seed, rolls }));
      await page.waitForFunction(() => document.querySelector('#count-result table'), { timeout: 60000 });
      const shown = await page.evaluate(() => {
        const cells = (selector) =>
          [...document.querySelectorAll(selector)].map((row) => [...row.cells].map((cell) => cell.textContent));
        return {
          sums: cells('#count-result table.counts:not(.pairs) tbody tr'),
          pairs: cells('#count-result table.pairs tbody tr'),
          fit: document.querySelector('#count-result .fit').textContent,
          bars: document.querySelectorAll('#count-result svg rect.bar').length,
          marks: document.querySelectorAll('#count-result svg line.expected').length,
          progressShown: !document.getElementById('count-progress-box').hidden,
          status: document.getElementById('count-status').textContent,
          progress: document.getElementById('count-progress').value,
        };
      });
      const { pairs, sums } = nativeCounts(seed, rolls);
      const total = sums.reduce((a, b) => a + b, 0);
      const format = (n) => n.toLocaleString('en');
      assert.deepEqual(
        shown.sums.map((row) => row.slice(0, 3)),
        sums.map((count, i) => [String(i + 2), format(count), `${((count / total) * 100).toFixed(3)}%`]),
        `${key}: sums`,
      );
      assert.deepEqual(
        shown.sums.map((row) => row[3]),
        sums.map((_, i) => `${6 - Math.abs(i - 5)}/36 = ${(((6 - Math.abs(i - 5)) / 36) * 100).toFixed(3)}%`),
        `${key}: expected shares`,
      );
      assert.deepEqual(
        shown.pairs,
        [0, 1, 2, 3, 4, 5].map((first) => [`first ${first + 1}`, ...pairs.slice(first * 6, first * 6 + 6).map(format)]),
        `${key}: pairs`,
      );
      assert.equal(shown.progressShown, false, `${key}: the progress is gone`);
      assert.equal(shown.status, `All ${format(total)} rolls counted.`);
      assert.equal(shown.bars, 11);
      assert.equal(shown.marks, 11);
      assertChart(await chartGeometry(page), sums, key);
      assert.match(shown.fit, sentence, `${key}: ${shown.fit}`);
      const [, statistic] = shown.fit.match(/fair dice: ([\d.]+) with 10 degrees of freedom/);
      const expected = chiSquare(sums);
      assert.ok(Math.abs(Number(statistic) - expected.statistic) <= 0.005 + 1e-9, `${key}: chi-square ${statistic}`);
      const [, bound, p] = shown.fit.match(/p-value (less than |more than )?([\d.]+)\./) ?? [];
      if (sentence === noTest) {
        assert.equal(p, undefined, `${key}: no p-value`);
      } else {
        const off = { 'less than ': Number(p) - expected.pValue, 'more than ': expected.pValue - Number(p) }[bound];
        assert.ok(
          bound ? off > 0 : Math.abs(Number(p) - expected.pValue) <= 0.0005 + expected.pValue * 0.01,
          `${key}: p-value ${bound ?? ''}${p}, ${expected.pValue}`,
        );
      }
      // The parts: as many workers as processors (two at least, and no more than the rolls),
      // all ended.
      const workers = await page.evaluate(() =>
        window.countWatch.workers.filter((worker) => worker.jobs.some((job) => job.type === 'counts')),
      );
      assert.equal(workers.length, Math.min(Math.max(2, processors), total), `${key}: count workers`);
      await page.waitForFunction(() => window.countWatch.workers.every((worker) => worker.ended || !worker.jobs.some((job) => job.type === 'counts')), { timeout: 20000 });
      // One worker's count of the whole table: the same pairs, and the same statistic from the
      // added counts as from its own.
      const one = await countInOneWorker(page, seed, rolls, total);
      assert.equal(one.type, 'counts', `${key}: ${one.message}`);
      assert.deepEqual(one.pairs, pairs, `${key}: one worker's pairs`);
      const fits = workers.filter((worker) => worker.fit).map((worker) => worker.fit);
      assert.equal(fits.length, 1, `${key}: one fit`);
      assert.deepEqual([fits[0].chiSquare, fits[0].pValue], [one.chiSquare, one.pValue], `${key}: one worker's fit`);
      await page.close();
    }
    // No table, no count.
    const page = await session.browser.newPage();
    await page.goto(address(session.server.url, { seed: '5', rolls: '0' }));
    await page.waitForFunction(() => document.getElementById('summary').textContent !== '');
    assert.equal(await page.$eval('#counts', (section) => section.hidden), true);
    assert.equal(await page.$eval('#view', (view) => view.hidden), true);
    await page.close();
  });

  test("a count of the largest table shows the progress of all its parts, Cancel stops every worker, Count again takes the focus, and gives it to the count's line at its end", async () => {
    const page = await session.browser.newPage();
    await watchWorkers(page, 4);
    await page.goto(address(session.server.url, { seed: '1', rolls: '2147483640' }));
    // Until two parts at least have counted some of their rolls.
    await page.waitForFunction(
      () => window.countWatch.workers.filter((worker) => worker.counted > 0).length >= 2,
      { timeout: 20000, polling: 'mutation' },
    );
    const during = await page.evaluate(() => ({
      progress: document.getElementById('count-progress').value,
      text: document.getElementById('count-progress-text').textContent,
      counted: window.countWatch.counted(),
    }));
    assert.equal(during.progress, during.counted, 'the progress is the sum of the parts');
    assert.equal(during.text, `${during.counted.toLocaleString('en')} of 2,147,483,640 rolls`);
    await page.focus('#count-cancel');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('count-progress-box').hidden, { timeout: 5000 });
    const focused = () => page.evaluate(() => document.activeElement.id);
    assert.equal(await focused(), 'count-again', 'the focus goes from Cancel to Count again');
    const state = await page.evaluate(() => ({
      box: document.getElementById('count-progress-box').hidden,
      status: document.getElementById('count-status').textContent,
      result: document.getElementById('count-result').children.length,
      countedAtEnd: window.countWatch.countedAtEnd,
    }));
    const first = (await countWorkers(page)).length;
    assert.equal(first, 4, 'a worker a processor');
    await assertStopped(page, [...(await countIndexes(page))], 'Cancel');
    assert.equal(
      state.status,
      `Cancelled after ${state.countedAtEnd.toLocaleString('en')} of 2,147,483,640 rolls.`,
      'cancelled after the sum of the parts',
    );
    assert.ok(state.countedAtEnd > 0 && state.countedAtEnd < 2147483640, String(state.countedAtEnd));
    assert.deepEqual({ box: state.box, result: state.result }, { box: true, result: 0 });
    // Count again, by the keyboard: the count starts anew, and the focus is back on Cancel.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('count-progress').value > 0, { timeout: 20000 });
    assert.equal(await focused(), 'count-cancel', 'the focus goes back to Cancel');
    assert.equal(await page.$eval('#count-again', (button) => button.hidden), true);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('count-progress-box').hidden, { timeout: 5000 });
    assert.equal(await focused(), 'count-again');
    // Count again, left to end: the focus goes from Cancel, gone, to the line that says so.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#count-result svg'), { timeout: 120000 });
    assert.equal(await focused(), 'count-status', 'the focus is on the line that says the count is done');
    assert.equal(await page.$eval('#count-status', (status) => status.textContent), 'All 2,147,483,640 rolls counted.');
    await page.close();
  });

  // The indexes in window.countWatch.workers of the count workers.
  function countIndexes(page) {
    return page.evaluate(() =>
      window.countWatch.workers.flatMap((worker, index) => (worker.jobs.some((job) => job.type === 'counts') ? [index] : [])),
    );
  }

  test("another table, or none, shown while a count runs stops every worker of the old count, whose answers then change nothing", async () => {
    // [what the field of the rolls is given, and what the page shows then]
    for (const [rolls, after] of [
      ['2147483630', 'another table'],
      ['0', 'no table'],
    ]) {
      const page = await session.browser.newPage();
      try {
        await watchWorkers(page, 3);
        await page.goto(address(session.server.url, { seed: '1', rolls: '2147483640' }));
        await page.waitForFunction(
          () => window.countWatch.workers.filter((worker) => worker.counted > 0).length >= 2,
          { timeout: 20000, polling: 'mutation' },
        );
        const old = await countIndexes(page);
        assert.equal(old.length, 3, after);
        await page.$eval('#rolls', (input, text) => (input.value = text), rolls);
        await page.click('#show');
        await page.waitForFunction((href) => document.getElementById('link').href === href || document.getElementById('link').hidden, {}, address(session.server.url, { seed: '1', rolls }));
        await assertStopped(page, old, after);
        const state = await page.evaluate(() => ({
          hidden: document.getElementById('counts').hidden,
          status: document.getElementById('count-status').textContent,
          result: document.getElementById('count-result').children.length,
        }));
        assert.deepEqual(
          { ...state, status: state.status === '' },
          { hidden: rolls === '0', status: true, result: 0 },
          `${after}: nothing of the old count is shown`,
        );
        if (rolls !== '0') {
          const now = (await countIndexes(page)).filter((index) => !old.includes(index));
          assert.equal(now.length, 3, `${after}: the new count's workers are others`);
          await page.waitForFunction(() => document.getElementById('count-progress').value > 0, { timeout: 20000 });
          assert.equal(await page.$eval('#count-progress', (progress) => progress.max), 2147483630, after);
        }
      } finally {
        await page.close();
      }
    }
  });

  // A copy of the page whose count workers can make no more than `budget` instances of the
  // table's module between them, as a browser that runs out of the address space they reserve:
  // a count worker (one sent a counts job) takes one of `budget` Web Locks before it makes its
  // first instance and holds it while it runs, and where none is free, its instantiation fails
  // as Chromium's does; with `late`, only once a worker that could make one has counted its part.
  // Resolves to {url, close()}.
  async function pageWithInstances(budget, late) {
    const folder = mkdtempSync(join(tmpdir(), 'dice-web-instances-'));
    cpSync(pageRoot, folder, { recursive: true });
    const version = readdirSync(folder).find((entry) => /^[0-9a-f]{16}$/.test(entry));
    const worker = join(folder, version, 'table-worker.js');
    const limit = `
let countsWorker = false;
addEventListener('message', ({ data }) => (countsWorker ||= data?.type === 'counts'));
let slot = null;
const takeSlot = async () => {
for (let i = 0; i < ${budget}; i++) {
  const taken = await new Promise((resolve) => {
    navigator.locks.request('instance-' + i, { ifAvailable: true }, (lock) => (resolve(lock !== null), lock && new Promise(() => {})));
  });
  if (taken) {
    return true;
  }
}
return false;
};
const instantiate = WebAssembly.instantiate;
const counted = new BroadcastChannel('instance-test');
const countedElsewhere = new Promise((resolve) => (counted.onmessage = resolve));
const post = postMessage;
globalThis.postMessage = (message, ...rest) => {
if (message?.type === 'counts') {
  counted.postMessage('counted');
}
post(message, ...rest);
};
WebAssembly.instantiate = async (...args) => {
if (countsWorker && !(slot ??= await takeSlot())) {
  if (${late}) {
    await countedElsewhere;
  }
  throw new RangeError('WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance');
}
return instantiate.apply(WebAssembly, args);
};
`;
    writeFileSync(worker, limit + readFileSync(worker, 'utf8'));
    const served = await serve(folder);
    return {
      url: served.url,
      close: async () => {
        await served.close();
        rmSync(folder, { recursive: true, force: true });
      },
    };
  }

  test('a browser that reports many processors counts in 16 workers at most, and on those that can make an instance', async () => {
    const [seed, rolls] = ['3', '100001'];
    const { sums } = nativeCounts(seed, rolls);
    const total = sums.reduce((a, b) => a + b, 0);
    // [processors reported, instances the count workers can make (null: as the browser can),
    // whether the others fail only once one has counted its part, workers started, whether the
    // count succeeds]
    for (const [processors, budget, late, started, counts] of [
      [256, null, false, 16, true],
      [17, null, false, 16, true],
      [8, 3, false, 8, true],
      [8, 1, true, 8, true],
      [300, 1, false, 16, true],
      [4, 0, false, 4, false],
    ]) {
      const key = `${processors} processors, ${budget ?? 'any'} instances${late ? ', failing late' : ''}`;
      const own = budget === null ? null : await pageWithInstances(budget, late);
      const page = await session.browser.newPage();
      try {
        await watchWorkers(page, processors);
        await page.goto(address(own?.url ?? session.server.url, { seed, rolls }));
        await page.waitForFunction(
          () => document.querySelector('#count-result table') || !document.getElementById('count-again').hidden,
          { timeout: 60000 },
        );
        const status = await page.$eval('#count-status', (element) => element.textContent);
        const workers = await countWorkers(page);
        assert.equal(workers.length, started, `${key}: workers started`);
        const failed = workers.filter((worker) => worker.error);
        if (counts) {
          assert.equal(status, `All ${total.toLocaleString('en')} rolls counted.`, key);
          const shown = await page.$$eval('#count-result table.counts:not(.pairs) tbody tr', (rows) =>
            rows.map((row) => row.cells[1].textContent),
          );
          assert.deepEqual(shown, sums.map((count) => count.toLocaleString('en')), `${key}: the sums`);
          assert.equal(failed.length, budget === null ? 0 : started - budget, `${key}: the workers that could make no instance`);
          const parts = workers.reduce((sum, worker) => sum + worker.jobs.filter((job) => job.type === 'counts').length, 0);
          assert.equal(parts, started + failed.length, `${key}: each part counted once more for each worker that failed it`);
        } else {
          assert.match(status, /^The count failed: WebAssembly\.instantiate\(\): Out of memory/, key);
          assert.equal(failed.length, started, key);
        }
        await page.waitForFunction(
          () => window.countWatch.workers.every((worker) => worker.ended || !worker.jobs.some((job) => job.type === 'counts')),
          { timeout: 20000 },
        );
      } finally {
        await page.close();
        await own?.close();
      }
    }
  });

  test('a count that fails says why and offers Count again, which counts the table', async () => {
    const page = await session.browser.newPage();
    // The page's first counts job is sent with its end before its start, which the worker
    // refuses; every later one goes as the page sends it.
    await page.evaluateOnNewDocument(() => {
      const send = Worker.prototype.postMessage;
      let spoiled = false;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message?.type === 'counts' && !spoiled) {
          spoiled = true;
          message = { ...message, to: message.from - 1 };
        }
        return send.call(this, message, ...rest);
      };
    });
    const [seed, rolls] = ['3', '100001'];
    await page.goto(address(session.server.url, { seed, rolls }));
    await page.waitForFunction(() => !document.getElementById('count-again').hidden, { timeout: 20000 });
    const failed = await page.evaluate(() => ({
      status: document.getElementById('count-status').textContent,
      progress: document.getElementById('count-progress-box').hidden,
      result: document.getElementById('count-result').children.length,
    }));
    assert.match(failed.status, /^The count failed: the worker refused a counts job/);
    assert.deepEqual({ progress: failed.progress, result: failed.result }, { progress: true, result: 0 });
    await page.click('#count-again');
    await page.waitForFunction(() => document.querySelector('#count-result table'), { timeout: 60000 });
    const { sums } = nativeCounts(seed, rolls);
    const total = sums.reduce((a, b) => a + b, 0);
    assert.equal(await page.$eval('#count-status', (status) => status.textContent), `All ${total.toLocaleString('en')} rolls counted.`);
    assert.equal(await page.$eval('#count-again', (button) => button.hidden), true);
    await page.close();
  });
});
