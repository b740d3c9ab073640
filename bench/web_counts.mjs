// Times the count of the largest table (2,147,483,640 rolls) split into N parts, each counted by
// a worker of the page's own (table-worker.js) started for it, for each N of WORKERS, in headless
// Chromium and Firefox: from the workers' start until every part's counts have come, on the page's
// clock (performance.now()), median of RUNS. Where more workers stop shortening the count is where
// the page's count stops starting more (maxCountWorkers, web/counts-panel.js).
//
//   node bench/web_counts.mjs PAGE_FOLDER [RUNS [WORKERS]]     (WORKERS: e.g. 1,2,4,8,16,32)

import { readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { launch, serve } from '../web/test/browsers.js';

const [pageArgument, runsArgument = '3', workersArgument = '1,2,4,6,8,11,16,24,32,64'] = process.argv.slice(2);
if (!pageArgument) {
  console.error('usage: node bench/web_counts.mjs PAGE_FOLDER [RUNS [WORKERS]]');
  process.exit(2);
}
const runs = Number(runsArgument);
const counts = workersArgument.split(',').map(Number);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const folder = resolve(pageArgument);
const version = readdirSync(folder).find((name) => /^[0-9a-f]{16}$/.test(name));
const server = await serve(folder);
const total = 2147483640;

try {
  for (const name of ['chromium', 'firefox']) {
    const browser = await launch(name);
    try {
      const page = await browser.newPage();
      await page.goto(`${server.url}?seed=1&rolls=10`); // no count of its own worth the name
      await page.waitForFunction(() => document.getElementById('count-status').textContent !== '', { timeout: 30000 });
      for (const workers of counts) {
        const times = [];
        let failed = null;
        for (let run = 0; run < runs && !failed; run++) {
          const answer = await page.evaluate(
            async (url, parts, total, seed) => {
              const start = performance.now();
              const started = Array.from({ length: parts }, () => new Worker(url, { type: 'module' }));
              try {
                await Promise.all(
                  started.map(
                    (worker, part) =>
                      new Promise((done, fail) => {
                        worker.onmessage = ({ data }) =>
                          data.type === 'counts' ? done() : data.type === 'error' && fail(new Error(data.message));
                        worker.onerror = (event) => fail(new Error(event.message || 'the worker stopped'));
                        const from = Math.floor((part * total) / parts);
                        const to = Math.floor(((part + 1) * total) / parts);
                        worker.postMessage({ type: 'counts', id: part, seed, rolls: String(total), from, to });
                      }),
                  ),
                );
                return { ms: performance.now() - start };
              } catch (error) {
                return { error: error.message };
              } finally {
                started.forEach((worker) => worker.terminate());
              }
            },
            `${server.url}${version}/table-worker.js`,
            workers,
            total,
            String(run + 1),
          );
          if (answer.error) {
            failed = answer.error;
          } else {
            times.push(answer.ms);
          }
          await new Promise((done) => setTimeout(done, 500)); // the ended workers go
        }
        console.log(
          `${name}: ${workers} workers: ` +
            (failed
              ? `failed: ${failed}`
              : `median ${(median(times) / 1000).toFixed(3)} s, fastest ${(Math.min(...times) / 1000).toFixed(3)} s (${times.length} runs)`),
        );
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
