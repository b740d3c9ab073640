// The page as hosts serve it, in headless Chromium and Firefox: in a folder of the site, behind
// redirects, once its service worker controls it and offline.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/host.test.js

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { browserNames, launch, serve } from './browsers.js';
import { shown } from './page-jobs.js';

const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');

// The header lines of the native program's table of `seed` and `rolls`, which the page shows
// above its rows.
function header(seed, rolls) {
  return execFileSync(native, [seed, rolls]).toString('latin1').split(/(?<=\n)/).slice(0, 2).join('');
}

// The page is served from the folder /dice/ of the site.
const folder = '/dice/';
let site;
before(() => {
  site = mkdtempSync(join(tmpdir(), 'dice-web-host-'));
  cpSync(root, join(site, folder), { recursive: true });
});
after(() => rmSync(site, { recursive: true, force: true }));

// The redirects of the page's folder that hosts make: index.html's address sent to its folder's
// (301), and others within the folder (302 and 307, to an address that is itself redirected).
const redirects = {
  [`${folder}index.html`]: [301, folder],
  [`${folder}table`]: [302, `${folder}index.html`],
  [`${folder}old/`]: [307, folder],
};

for (const name of browsersTested) {
  describe(name, () => {
    test('behind redirects within its folder, the page that its service worker controls shows the table, and offline too', async () => {
      const browser = await launch(name);
      let server = await serve(site, {}, redirects);
      try {
        const page = await browser.newPage();
        const base = new URL(folder, server.url).href;
        await page.goto(`${base}?seed=1&rolls=10`);
        await shown(page, base, '1', '10');
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        for (const [from, [status]] of Object.entries(redirects)) {
          const address = new URL(`${from}?seed=3&rolls=30`, server.url).href;
          const answer = await page.goto(address);
          assert.equal(answer.status(), 200, `${address} (${status})`);
          assert.equal(page.url(), `${base}?seed=3&rolls=30`, `${address} (${status}) ends at the folder`);
          assert.equal(await shown(page, base, '3', '30'), header('3', '30'), `${address} (${status})`);
          assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true, 'controlled');
        }

        // index.html came to the service worker through a redirect when it was installed.
        await server.close();
        server = null;
        for (const address of [`${base}?seed=4&rolls=20`, `${base}index.html?seed=4&rolls=20`]) {
          await page.goto(address);
          const at = page.url().split('?')[0];
          assert.equal(await shown(page, at, '4', '20'), header('4', '20'), `offline at ${address}`);
        }
      } finally {
        await server?.close();
        await browser.close();
      }
    });
  });
}
