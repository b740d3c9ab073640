// The page's download jobs in headless Chromium and Firefox, as their workers run them: the
// progress that a job reports (bytes for the text, rolls and bytes for the CSV) and what the page
// shows of it, checked against the native program's table; and Cancel, for each kind of download:
// the worker stops its job at once (it answers the page's cancel while its job runs, which a worker
// that never gives its event loop a turn cannot do), nothing is written after that, its file goes,
// the storage line counted the file being made, and the focus goes back to the button of the
// download cancelled.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/jobs.test.js

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { eachBrowser, privateFiles } from './browsers.js';
import { jobEnd, nothingWritten, saveDownloads, shown, tableAddress } from './page-jobs.js';
import { bytesText } from '../bytes-text.js';

const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const format = (n) => n.toLocaleString('en');

// Before the page's scripts: every worker the page starts is watched (window.jobWatch.workers):
// what it is sent, what it answers ({type, and the fields of a progress, cancelled or done
// answer}) and when it is ended, in one list of events in order; every text the progress line
// shows is kept (window.jobWatch.texts); and the name and size of every file that the page removes
// from its private storage, just before it goes (window.jobWatch.removed).
function watchJobs(page) {
  return page.evaluateOnNewDocument(() => {
    const watch = { workers: [], texts: [], removed: [] };
    window.jobWatch = watch;
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        const events = [];
        watch.workers.push(events);
        this.events = events;
        this.addEventListener('message', ({ data }) => events.push({ answer: data.type, ...data }));
      }
      postMessage(message, ...rest) {
        this.events.push({ sent: message?.type, id: message?.id, name: message?.name });
        super.postMessage(message, ...rest);
      }
      terminate() {
        this.events.push({ ended: true });
        super.terminate();
      }
    };
    const remove = FileSystemDirectoryHandle.prototype.removeEntry;
    FileSystemDirectoryHandle.prototype.removeEntry = async function (name, ...rest) {
      const size = await this.getFileHandle(name)
        .then((handle) => handle.getFile())
        .then((file) => file.size, () => null);
      if (size !== null) {
        watch.removed.push({ name, size });
      }
      return remove.call(this, name, ...rest);
    };
    document.addEventListener('DOMContentLoaded', () => {
      const text = document.getElementById('progress-text');
      new MutationObserver(() => watch.texts.push(text.textContent)).observe(text, { childList: true, characterData: true, subtree: true });
    });
  });
}

// The events of the page's worker that was sent a job of type `type`.
async function jobWorker(page, type) {
  const workers = await page.evaluate(() => window.jobWatch.workers);
  const found = workers.filter((events) => events.some((event) => event.sent === type));
  assert.equal(found.length, 1, `one worker was sent a ${type} job`);
  return found[0];
}

// The bytes of the first `rolled` rolls' lines of the CSV of the table whose native text is
// `text` (a Buffer), its first line included, for each of `rolledList` (in increasing order): a
// roll's line is its index, the two dice and their sum, separated by commas, and CR LF.
function csvBytes(text, rolledList) {
  const sizes = [];
  let bytes = 'roll,first,second,sum\r\n'.length;
  let roll = 0;
  let next = 0;
  const hyphen = 45;
  const zero = 48;
  for (let i = 0; i < text.length && next < rolledList.length; i++) {
    if (text[i] !== hyphen) {
      continue;
    }
    while (next < rolledList.length && rolledList[next] === roll) {
      sizes.push(bytes);
      next++;
    }
    const sum = text[i - 1] - zero + (text[i + 1] - zero);
    bytes += String(roll).length + 8 + (sum >= 10 ? 1 : 0);
    roll++;
  }
  while (next < rolledList.length && rolledList[next] === roll) {
    sizes.push(bytes);
    next++;
  }
  assert.equal(sizes.length, rolledList.length, `rolls reported past the table's ${roll}: ${rolledList}`);
  return sizes;
}

// [kind, its button, the job's type, the progress text that the page shows for a progress answer,
// and before the first (for a table of `size` bytes)]
const kinds = [
  [
    'text',
    'download',
    'file',
    ({ written, size }) => `${bytesText(written)} of ${bytesText(size)} (${Math.floor((written / size) * 100)}%)`,
    (size) => `0 bytes of ${bytesText(size)} (0%)`,
  ],
  [
    'CSV',
    'download-csv',
    'csv',
    ({ written, rolled, rolls }) =>
      `${format(rolled)} of ${format(rolls)} rolls (${Math.floor((rolled / rolls) * 100)}%), ${bytesText(written)}`,
    () => 'Starting',
  ],
];

eachBrowser(': the download jobs', (session) => {
  test("a download's progress is the bytes written of the text's size, and the CSV's rolls and bytes written", async () => {
    // Tables that take a browser here a few tenths of a second, so that progress comes while
    // they are made: the text is written faster than the CSV.
    const tables = { file: ['7', '30000000'], csv: ['7', '10000000'] };
    for (const [kind, button, type, shownText, firstText] of kinds) {
      const [seed, rolls] = tables[type];
      const text = execFileSync(native, [seed, rolls], { maxBuffer: 1 << 30 });
      const page = await session.browser.newPage();
      try {
        await watchJobs(page);
        await page.goto(tableAddress(session.server.url, seed, rolls));
        await shown(page, session.server.url, seed, rolls);
        const file = await session.saver.download(page, `#${button}`, async (end) =>
          type === 'csv' ? (await privateFiles(page))[0].size : end.max,
        );
        const made = file.bytes.length;
        if (type === 'file') {
          assert.ok(file.bytes.equals(text), `${kind}: the native table`);
        }
        const events = await jobWorker(page, type);
        const progress = events.filter((event) => event.answer === 'progress');
        assert.ok(progress.length >= 2, `${kind}: progress while the file is made, then at its end (${progress.length})`);
        const last = progress.at(-1);
        assert.equal(last.written, made, `${kind}: the last progress is the whole file`);
        progress.slice(1).forEach((event, i) => assert.ok(event.written > progress[i].written, `${kind}: bytes written grow`));
        if (type === 'file') {
          for (const event of progress) {
            assert.equal(event.size, text.length, `${kind}: the size is the native table's`);
          }
        } else {
          const sizes = csvBytes(text, progress.map((event) => event.rolled));
          progress.forEach((event, i) => {
            assert.equal(event.rolls, Number(rolls), `${kind}: the rolls in all`);
            assert.equal(event.written, sizes[i], `${kind}: ${event.written} bytes are the CSV's lines up to roll ${event.rolled}`);
          });
          assert.equal(last.rolled, Number(rolls), `${kind}: every roll at the end`);
        }
        // The page shows each progress as it comes, in the order the worker sent them.
        const texts = await page.evaluate(() => window.jobWatch.texts);
        const shownProgress = texts.filter((line) => !/^(Done|$)/.test(line));
        assert.deepEqual(shownProgress, [firstText(text.length), ...progress.map(shownText)], `${kind}: the progress shown`);
      } finally {
        await page.close();
      }
    }
  });

  test('Cancel stops the worker at once, nothing is written after, and the focus goes back to its download', async () => {
    for (const [kind, button, type] of kinds) {
      const page = await session.browser.newPage();
      try {
        await watchJobs(page);
        const savedBefore = session.saver.saved();
        await page.goto(tableAddress(session.server.url, '1', '2147483640'));
        await shown(page, session.server.url, '1', '2147483640');
        await page.click('#count-cancel'); // the count's workers are not this test's
        await page.focus(`#${button}`);
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('progress').value > 0, { timeout: 20000 });
        // The storage line counts the file being made, as far as it is written.
        const during = await page.evaluate(() => ({
          line: document.getElementById('storage').hidden ? null : document.getElementById('storage-text').textContent,
          written: window.jobWatch.workers.flat().filter((event) => event.answer === 'progress' && 'written' in event).at(-1).written,
        }));
        const size = bytesText(during.written);
        assert.equal(
          during.line,
          `The page keeps ${size} of table files in this browser (${size} of them in the file being made).`,
          `${kind}: the storage line during the download`,
        );
        assert.equal(await page.evaluate(() => document.activeElement.id), 'cancel', `${kind}: the focus is on Cancel`);
        // Its file is left out of what the page looks at in its storage, and counted as written:
        // "Remove this tab's file" during the download looks again, and keeps it.
        await page.click('#free-storage');
        await page.waitForFunction(
          (from) => window.jobWatch.workers.flat().filter((event) => 'written' in event && event.written > from).length >= 3,
          { timeout: 20000 },
          during.written,
        );
        const again = await page.evaluate(() => ({
          line: document.getElementById('storage-text').textContent,
          written: window.jobWatch.workers.flat().filter((event) => event.answer === 'progress' && 'written' in event).at(-1).written,
        }));
        const now = bytesText(again.written);
        assert.equal(
          again.line,
          `The page keeps ${now} of table files in this browser (${now} of them in the file being made).`,
          `${kind}: the storage line once looked at again`,
        );
        await page.focus('#cancel');
        await page.keyboard.press('Enter');
        const end = await jobEnd(page);
        assert.match(end.status, /^Cancelled at /, kind);
        assert.equal(await page.evaluate(() => document.activeElement.id), button, `${kind}: the focus is back on its button`);
        await nothingWritten(page);
        const events = await jobWorker(page, type);
        const cancel = events.findIndex((event) => event.sent === 'cancel');
        const answer = events.findIndex((event) => event.answer === 'cancelled');
        const ended = events.findIndex((event) => event.ended);
        assert.ok(cancel >= 0, `${kind}: the worker is told to stop`);
        assert.ok(answer > cancel, `${kind}: the worker answers, its job stopped, while it runs: ${JSON.stringify(events.slice(-3))}`);
        assert.ok(ended > answer, `${kind}: and is ended after that`);
        assert.ok(!events.some((event) => event.answer === 'done'), `${kind}: the job never ends`);
        const stopped = events[answer];
        const reported = events.filter((event) => event.answer === 'progress').at(-1);
        assert.ok(stopped.written >= reported.written && stopped.written < 13600000000, `${kind}: ${stopped.written} bytes at the stop`);
        if (type === 'csv') {
          assert.ok(stopped.rolled > 0 && stopped.rolled < 2147483640, `${kind}: ${stopped.rolled} rolls at the stop`);
        }
        const removed = await page.evaluate(() => window.jobWatch.removed);
        const file = events.find((event) => event.sent === type).name; // the file the job writes
        const removedFile = removed.filter((entry) => entry.name === file);
        assert.equal(removedFile.length, 1, `${kind}: its file is removed`);
        assert.equal(removedFile[0].size, stopped.written, `${kind}: nothing is written after the worker stopped`);
        await page.waitForFunction(() => document.getElementById('storage').hidden);
        assert.deepEqual(session.saver.saved(), savedBefore, `${kind}: nothing is downloaded`);
      } finally {
        await page.close();
      }
    }
  });
}, { saver: saveDownloads });
