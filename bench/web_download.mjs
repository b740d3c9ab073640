// Times the page's download of a table in headless Chromium against the native program writing the
// same bytes to a file, side by side: runs alternate, each with the same seed, and the medians are
// reported. The page's time runs from the click on its download button until Chromium reports the
// download complete (the table made into the site's private file system, then copied into the
// downloads folder); the time when the file was made (the progress bar at its end) is reported
// too. Memory: the proportional set size (PSS) of all the browser's processes, summed, sampled
// every 50 ms; the peak during the download is set against the peak in the second before it. The
// page's main thread: its longest task (Chromium's long-task entries, of 50 ms and more) from the
// click until the file is made, which shows whether the page answers the user while it works.
// Every downloaded file is compared with the native program's, by size and checksum.
//
//   node bench/web_download.mjs NATIVE PAGE_FOLDER [ROLLS [RUNS]]

import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, createWriteStream, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launch, serve } from '../web/test/browsers.js';

const [nativeArgument, pageArgument, rollsArgument = '400000000', runsArgument = '3'] = process.argv.slice(2);
if (!nativeArgument || !pageArgument) {
  console.error('usage: node bench/web_download.mjs NATIVE PAGE_FOLDER [ROLLS [RUNS]]');
  process.exit(2);
}
const native = resolve(nativeArgument);
const seed = '1';
const rolls = rollsArgument;
const runs = Number(runsArgument);
const work = mkdtempSync(join(tmpdir(), 'dice-web-bench-'));
const MiB = 1024 * 1024;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function sha256(path) {
  return new Promise((resolveHash, reject) => {
    const hash = createHash('sha256');
    createReadStream(path)
      .on('data', (chunk) => hash.update(chunk))
      .on('end', () => resolveHash(hash.digest('hex')))
      .on('error', reject);
  });
}

// The native program writing the table to a file; resolves to seconds.
function nativeRun(path) {
  return new Promise((resolveRun, reject) => {
    const out = createWriteStream(path);
    out.on('open', () => {
      const start = process.hrtime.bigint();
      const child = spawn(native, [seed, rolls], { stdio: ['ignore', out, 'inherit'] });
      child.on('exit', (code) => {
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        out.close();
        code === 0 ? resolveRun(seconds) : reject(new Error(`dice exited with ${code}`));
      });
    });
  });
}

// The browser's processes: the one started and all its descendants.
function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // The process ended.
    }
  }
  const tree = [];
  for (const queue = [root]; queue.length; ) {
    const pid = queue.pop();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function browserPss(root) {
  let kib = 0;
  for (const pid of processTree(root)) {
    try {
      const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      kib += match ? Number(match[1]) : 0;
    } catch {
      // The process ended.
    }
  }
  return kib * 1024;
}

// Samples the memory until stop() is called; resolves to the peak.
function sampleMemory(root) {
  let peak = 0;
  const timer = setInterval(() => {
    peak = Math.max(peak, browserPss(root));
  }, 50);
  return () => {
    clearInterval(timer);
    return peak;
  };
}

const nativeFile = join(work, 'native.txt');
const server = await serve(resolve(pageArgument));
const downloads = join(work, 'downloads');
mkdirSync(downloads);
const browser = await launch('chromium');
const pid = browser.process().pid;
const session = await browser.target().createCDPSession();
await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
let completed = null;
session.on('Browser.downloadProgress', ({ guid, state }) => {
  if (state === 'completed' && completed) completed(guid);
});

const address = new URL(server.url);
address.search = new URLSearchParams({ seed, rolls }).toString();
const page = await browser.newPage();
await page.evaluateOnNewDocument(() => {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.longTasks.push(entry.duration);
    }
  }).observe({ type: 'longtask', buffered: true });
});

async function browserRun() {
  await page.goto(address.href); // a new load removes the page's earlier files
  await page.waitForFunction((href) => document.getElementById('link').href === href, { timeout: 60000 }, address.href);
  await new Promise((r) => setTimeout(r, 200));
  const stopBefore = sampleMemory(pid);
  await new Promise((r) => setTimeout(r, 1000));
  const before = stopBefore();
  const stopDuring = sampleMemory(pid);
  const done = new Promise((r) => (completed = r));
  await page.evaluate(() => (window.longTasks = []));
  const start = process.hrtime.bigint();
  await page.click('#download');
  await page.waitForFunction(
    () => document.getElementById('cancel').hidden && /^(Done|Failed)/.test(document.getElementById('progress-text').textContent),
    { timeout: 0, polling: 20 },
  );
  const made = Number(process.hrtime.bigint() - start) / 1e9;
  const longest = Math.max(0, ...(await page.evaluate(() => window.longTasks)));
  const guid = await done;
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const during = stopDuring();
  return { seconds, made, longest, before, during, file: join(downloads, guid) };
}

const rows = [];
let nativeSize;
let nativeHash;
for (let run = 0; run < runs; run++) {
  const order = run % 2 === 0 ? ['native', 'browser'] : ['browser', 'native'];
  const row = { run: run + 1 };
  for (const which of order) {
    if (which === 'native') {
      row.native = await nativeRun(nativeFile);
      nativeSize ??= statSync(nativeFile).size;
      nativeHash ??= await sha256(nativeFile);
      rmSync(nativeFile);
    } else {
      Object.assign(row, await browserRun());
      // The first run's native file comes first, so its size and checksum are known here.
      row.same = statSync(row.file).size === nativeSize && (await sha256(row.file)) === nativeHash;
      rmSync(row.file);
    }
  }
  rows.push(row);
  console.log(
    `run ${row.run}: native ${row.native.toFixed(2)} s, page ${row.seconds.toFixed(2)} s ` +
      `(file made in ${row.made.toFixed(2)} s), ratio ${(row.seconds / row.native).toFixed(2)}; ` +
      `browser memory ${(row.before / MiB).toFixed(0)} MiB before, peak ${(row.during / MiB).toFixed(0)} MiB ` +
      `(+${((row.during - row.before) / MiB).toFixed(0)} MiB); longest main-thread task ` +
      `${row.longest > 0 ? `${row.longest.toFixed(0)} ms` : 'under 50 ms'}; same bytes: ${row.same}`,
  );
}
await browser.close();
await server.close();
rmSync(work, { recursive: true, force: true });

const nativeMedian = median(rows.map((row) => row.native));
const pageMedian = median(rows.map((row) => row.seconds));
const madeMedian = median(rows.map((row) => row.made));
const growth = Math.max(...rows.map((row) => row.during - row.before));
const longest = Math.max(...rows.map((row) => row.longest));
console.log(
  `${rolls} rolls (${(nativeSize / 1e9).toFixed(2)} GB), medians of ${runs}: native to a file ` +
    `${nativeMedian.toFixed(2)} s; page in Chromium ${pageMedian.toFixed(2)} s ` +
    `(${(pageMedian / nativeMedian).toFixed(2)} times; the file made in ${madeMedian.toFixed(2)} s, ` +
    `${(madeMedian / nativeMedian).toFixed(2)} times); browser memory at most ${(growth / MiB).toFixed(0)} MiB ` +
    `above its peak before; the page's longest main-thread task while the file was made ` +
    `${longest > 0 ? `${longest.toFixed(0)} ms` : 'under 50 ms'} (goal: under 100 ms)`,
);
if (!rows.every((row) => row.same === true)) {
  console.error('a downloaded file differs from the native program\'s');
  process.exit(1);
}
