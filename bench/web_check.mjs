// Times the page's "Check a table" on a table's file in headless Chromium against reading the
// same File through with File.stream() in the same page (its default chunks, each chunk's length
// added up and nothing more), in turn (the check first in odd runs, the read first in even ones).
// The file is chosen once in the page's file field (uploadFile); both are timed on the page's
// clock: the check from the click on its button until its verdict is in the live region (the
// worker's start, the module's compiling and the whole read and check), the read-through from its
// start until the stream ends. Every verdict must say that every roll matches, and every read must
// see the whole file. Prints the medians and their ratio.
//
//   node bench/web_check.mjs PAGE_FOLDER FILE ROLLS [RUNS]

import { statSync } from 'node:fs';
import { resolve } from 'node:path';
import { launch, serve } from '../web/test/browsers.js';

const [pageArgument, fileArgument, rollsArgument, runsArgument = '5'] = process.argv.slice(2);
if (!pageArgument || !fileArgument || !rollsArgument) {
  console.error('usage: node bench/web_check.mjs PAGE_FOLDER FILE ROLLS [RUNS]');
  process.exit(2);
}
const file = resolve(fileArgument);
const size = statSync(file).size;
const rolls = Number(rollsArgument);
const runs = Number(runsArgument);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serve(resolve(pageArgument));
const browser = await launch('chromium');
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForSelector('#check:not([hidden])');
  await (await page.$('#check-file')).uploadFile(file);
  await page.waitForFunction(() => !document.getElementById('check-file-start').disabled);

  // The page's check: resolves to its seconds and its verdict.
  const check = () =>
    page.evaluate(
      () =>
        new Promise((done) => {
          const verdict = document.getElementById('check-verdict');
          verdict.textContent = '';
          const observer = new MutationObserver(() => {
            if (verdict.textContent !== '') {
              observer.disconnect();
              done({ seconds: (performance.now() - start) / 1000, verdict: verdict.textContent });
            }
          });
          observer.observe(verdict, { childList: true, characterData: true, subtree: true });
          const start = performance.now();
          document.getElementById('check-file-start').click();
        }),
    );
  // The same File read through: resolves to its seconds and the bytes read.
  const readThrough = () =>
    page.evaluate(async () => {
      const start = performance.now();
      const reader = document.getElementById('check-file').files[0].stream().getReader();
      let read = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        read += value.length;
      }
      return { seconds: (performance.now() - start) / 1000, read };
    });

  const expected = `This is the table of seed 1 and ${rolls.toLocaleString('en')} rolls: every roll matches.`;
  const times = { check: [], read: [] };
  for (let run = -1; run < runs; run++) {
    // Run -1 warms the page cache and the browser up, and is not counted.
    for (const name of run % 2 === 0 ? ['check', 'read'] : ['read', 'check']) {
      if (name === 'check') {
        const { seconds, verdict } = await check();
        if (verdict !== expected) throw new Error(`the check says: ${verdict}`);
        if (run >= 0) times.check.push(seconds);
      } else {
        const { seconds, read } = await readThrough();
        if (read !== size) throw new Error(`the read-through saw ${read} bytes of ${size}`);
        if (run >= 0) times.read.push(seconds);
      }
    }
  }
  const ratios = times.check.map((t, i) => t / times.read[i]);
  console.log(`Chromium, ${rolls.toLocaleString('en')} rolls, ${(size / 1e9).toFixed(2)} GB, medians of ${runs} runs:`);
  console.log(`  read-through (File.stream()): ${median(times.read).toFixed(2)} s (${(size / median(times.read) / 1e9).toFixed(2)} GB/s)`);
  console.log(`  the page's check: ${median(times.check).toFixed(2)} s (${(size / median(times.check) / 1e9).toFixed(2)} GB/s)`);
  console.log(
    `  check against the read-through: ${median(ratios).toFixed(2)}x (median of the runs' ratios;` +
      ` ${(median(times.check) / median(times.read)).toFixed(2)}x of the medians)`,
  );
  console.log(`  each run, check / read-through: ${ratios.map((r, i) => `${times.check[i].toFixed(2)} / ${times.read[i].toFixed(2)} s`).join(', ')}`);
} finally {
  await browser.close();
  await server.close();
}
