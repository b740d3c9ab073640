// Times the page's view and count on the largest table (2,147,483,640 rolls) in headless Chromium
// and Firefox: how long after Enter in "Go to roll" the rows at a far roll (about 2,000,000,000, a
// different one each run) are drawn, and how long after the page starts loading its chart of the
// sums is shown (the whole table counted in the page's workers, as many as the browser reports
// processors). Both are read from the page's own clock (performance.now()), the first up to the
// frame after the rows are in the page, with the page's count of that table cancelled first.
// With PROCESSORS, Firefox is told to report that many processors (dom.maxHardwareConcurrency),
// as Chromium reports the processors that it may run on (web_view.sh runs it on that many).
//
//   node bench/web_view.mjs PAGE_FOLDER [RUNS [PROCESSORS]]

import { resolve } from 'node:path';
import { launch, serve } from '../web/test/browsers.js';

const [pageArgument, runsArgument = '5', processorsArgument] = process.argv.slice(2);
if (!pageArgument) {
  console.error('usage: node bench/web_view.mjs PAGE_FOLDER [RUNS [PROCESSORS]]');
  process.exit(2);
}
const runs = Number(runsArgument);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const server = await serve(resolve(pageArgument));
const seconds = (ms) => `${(ms / 1000).toFixed(3)} s`;
const firefoxPrefs = processorsArgument ? { extraPrefsFirefox: { 'dom.maxHardwareConcurrency': Number(processorsArgument) } } : {};

try {
  for (const name of ['chromium', 'firefox']) {
    const browser = await launch(name, name === 'firefox' ? firefoxPrefs : {});
    try {
      await timeBrowser(name, browser);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}

async function timeBrowser(name, browser) {
  const page = await browser.newPage();
  await page.goto(`${server.url}?seed=7&rolls=2147483647`);
  await page.waitForFunction(() => document.getElementById('view-rows').children.length > 0, { timeout: 30000 });
  await page.click('#count-cancel'); // the count would share the processor with the rows
  const processors = await page.evaluate(() => navigator.hardwareConcurrency);
  const jumps = [];
  for (let run = 0; run < runs; run++) {
    const roll = 2000000000 + run * 7777770;
    jumps.push(
      await page.evaluate(async (at) => {
        const rows = document.getElementById('view-rows');
        document.getElementById('goto').value = String(at);
        const start = performance.now();
        document.getElementById('goto-form').requestSubmit();
        await new Promise((done) => {
          const check = () => rows.textContent.trimStart().startsWith(`${at}:`) && (observer.disconnect(), done());
          const observer = new MutationObserver(check);
          observer.observe(rows, { childList: true, subtree: true });
          check();
        });
        await new Promise((frame) => requestAnimationFrame(frame));
        return performance.now() - start;
      }, roll),
    );
  }
  console.log(`${name}: rows at roll 2,000,000,000 and on after Enter: median ${seconds(median(jumps))}, ` +
    `most ${seconds(Math.max(...jumps))} (${runs} runs)`);
  await page.close();

  const counts = [];
  for (let run = 0; run < runs; run++) {
    const counting = await browser.newPage();
    await counting.goto(`${server.url}?seed=${run + 1}&rolls=2147483647`);
    await counting.waitForFunction(() => document.querySelector('#count-result svg'), { timeout: 300000, polling: 50 });
    counts.push(await counting.evaluate(() => performance.now()));
    await counting.close();
  }
  console.log(`${name}: the largest table counted and its chart shown, from the page's start: median ` +
    `${seconds(median(counts))}, fastest ${seconds(Math.min(...counts))}, most ${seconds(Math.max(...counts))} ` +
    `(${counts.length} runs; the browser reports ${processors} processors)`);
}
