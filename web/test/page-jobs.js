// What the tests of the page's downloads share: its address for a table, waiting for the table to
// be shown and for a file job to end, a record of the work its workers are given, and a browser
// set to save its downloads where a test reads them back.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { privateFiles } from './browsers.js';

// The page at `base` opened on the table of the texts `seed` and `rolls`.
export function tableAddress(base, seed, rolls) {
  const address = new URL(base);
  address.search = new URLSearchParams({ seed, rolls }).toString();
  return address.href;
}

// Waits until the page shows the table for `seed` and `rolls`; resolves to its preview's text.
export async function shown(page, base, seed, rolls) {
  await page.waitForFunction(
    (href) => document.getElementById('link').href === href && document.getElementById('summary').textContent !== '',
    { timeout: 20000 },
    tableAddress(base, seed, rolls),
  );
  return page.$eval('#preview', (element) => element.textContent);
}

// Waits until `condition()` holds (a bound, not a measure: long enough for a loaded machine).
export async function waitFor(condition, timeout = 120000) {
  const end = Date.now() + timeout;
  while (!(await condition())) {
    if (Date.now() > end) {
      throw new Error('timed out');
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits for the file job to end; returns the progress bar's value, its end, and the status text.
export async function jobEnd(page, timeout = 120000) {
  await page.waitForFunction(
    () =>
      document.getElementById('cancel').hidden &&
      /^(Done|Failed|Cancelled)/.test(document.getElementById('progress-text').textContent),
    { timeout },
  );
  return page.evaluate(() => ({
    value: document.getElementById('progress').value,
    max: document.getElementById('progress').max,
    status: document.getElementById('progress-text').textContent,
  }));
}

// Makes every worker that a page starts record the types of the jobs it is sent, in
// window.jobsSent, and every WebAssembly module compiled or instantiated on the page's main thread
// count in window.mainThreadWasm.
export function recordWork(page) {
  return page.evaluateOnNewDocument(() => {
    window.jobsSent = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      postMessage(message, ...rest) {
        window.jobsSent.push(message?.type);
        super.postMessage(message, ...rest);
      }
    };
    window.mainThreadWasm = 0;
    for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) {
      const original = WebAssembly[name];
      WebAssembly[name] = (...args) => {
        window.mainThreadWasm++;
        return original.apply(WebAssembly, args);
      };
    }
  });
}

// Resolves once no worker of the page's origin holds a table file open (each holds its file's
// lock while it does: a worker that was ended lets it go only once it is gone) and the page's
// private files are none: from then on nothing writes one.
export async function nothingWritten(page) {
  await waitFor(async () => {
    const { held } = await page.evaluate(() => navigator.locks.query());
    return !held.some((lock) => lock.name.startsWith('dice-file-')) && (await privateFiles(page)).length === 0;
  });
}

// Sets `browser` (launched as `name`) to save each download where it can be read back: Chromium
// into a folder made here, told of each download's start and end; Firefox into the download
// folder that launch() gave it. Returns:
//   download(page, button, size): clicks `button` (a selector), waits for the file job to end,
//       done, with its progress bar at its end, and for the file to be saved, of `await
//       size(end)` bytes (`end` is what jobEnd() gives; Firefox saves a file in steps, so its
//       size tells when it is whole), and returns {bytes, name}, with the file's name that the
//       page gave it;
//   saved(): what has been saved so far, to compare before and after something that must save
//       nothing;
//   close(): removes Chromium's folder.
export async function saveDownloads(browser, name) {
  const begun = new Map(); // Chromium: guid: the file's name
  const finished = new Set();
  let folder = null;
  if (name === 'chromium') {
    folder = mkdtempSync(join(tmpdir(), 'dice-web-downloads-'));
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder, eventsEnabled: true });
    session.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) => begun.set(guid, suggestedFilename));
    session.on('Browser.downloadProgress', ({ guid, state }) => state === 'completed' && finished.add(guid));
  }
  const firefoxFiles = () => {
    const saved = browser.downloadFolder;
    return saved && existsSync(saved) ? readdirSync(saved).sort() : [];
  };
  return {
    async download(page, button, size) {
      const before = new Set(begun.keys());
      await page.$eval('#progress-text', (text) => (text.textContent = ''));
      await page.click(button);
      const end = await jobEnd(page);
      assert.match(end.status, /^Done/);
      assert.equal(end.value, end.max, 'the progress bar reaches its end');
      if (folder) {
        let guid;
        await waitFor(() => (guid = [...begun.keys()].find((key) => !before.has(key) && finished.has(key))));
        return { bytes: readFileSync(join(folder, guid)), name: begun.get(guid) };
      }
      const fileName = await page.$eval('#save', (save) => save.download);
      const path = join(browser.downloadFolder, fileName);
      const bytes = await size(end);
      await waitFor(() => existsSync(path) && statSync(path).size === bytes, 60000).catch((error) => {
        throw new Error(`${error.message}: no ${fileName} of ${bytes} bytes in [${firefoxFiles().join(', ')}]`);
      });
      const file = readFileSync(path);
      rmSync(path);
      return { bytes: file, name: fileName };
    },
    saved: () => ({ chromium: begun.size, firefox: firefoxFiles() }),
    close() {
      if (folder) {
        rmSync(folder, { recursive: true, force: true });
      }
    },
  };
}
