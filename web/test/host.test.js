// The page as hosts serve it, in headless Chromium and Firefox: in a folder of the site, behind
// redirects, with the header that forbids framing, and installed on a phone's home screen; once its
// service worker controls it, and offline.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/host.test.js

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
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

// What the page in `page` links to for a phone's home screen: its manifest, as served (its
// address, status, type and text), and every icon that the manifest or the page names, each as
// served and decoded: {url, status, type, width, height}, the size the browser decodes it to
// (an SVG's from its view box).
function homeScreenFiles(page) {
  return page.evaluate(async () => {
    const manifestUrl = document.querySelector('link[rel="manifest"]').href;
    const answer = await fetch(manifestUrl);
    const manifest = {
      url: manifestUrl,
      status: answer.status,
      type: answer.headers.get('Content-Type'),
      text: await answer.text(),
    };
    let listed = [];
    try {
      listed = JSON.parse(manifest.text).icons.map((icon) => new URL(icon.src, manifestUrl).href);
    } catch {
      // reported by the test, from the text
    }
    const linked = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')].map((link) => link.href);
    const icons = await Promise.all(
      [...new Set([...listed, ...linked])].map(async (url) => {
        const icon = await fetch(url);
        await icon.arrayBuffer();
        const image = new Image();
        image.src = url;
        const decoded = await image.decode().then(() => true, () => false);
        return {
          url,
          status: icon.status,
          type: icon.headers.get('Content-Type'),
          width: decoded ? image.naturalWidth : 0,
          height: decoded ? image.naturalHeight : 0,
        };
      }),
    );
    return { manifest, icons, linked };
  });
}

// Checks what homeScreenFiles() gives for the page at `base` (its folder's address): a manifest
// with what an install needs (a name, a short one, a display of its own, the page's folder as its
// start and scope, PNG icons of 192 and 512 pixels, one a phone may cut to its shape, and an SVG of
// any size), of the type it is given, each of its icons and the page's served with the type the
// manifest says and decoded at the size it says.
function checkHomeScreen({ manifest, icons, linked }, base, when) {
  assert.equal(manifest.status, 200, `${when}: the manifest`);
  assert.match(manifest.type, /^application\/manifest\+json\b/, `${when}: the manifest's type`);
  const fields = JSON.parse(manifest.text);
  assert.ok(typeof fields.name === 'string' && fields.name.length > 0, `${when}: a name`);
  assert.ok(typeof fields.short_name === 'string' && fields.short_name.length > 0 && fields.short_name.length <= 12, `${when}: a short name`);
  assert.ok(['standalone', 'fullscreen', 'minimal-ui'].includes(fields.display), `${when}: a display of its own`);
  assert.equal(new URL(fields.start_url, manifest.url).href, base, `${when}: it opens the page's folder`);
  assert.equal(new URL(fields.scope, manifest.url).href, base, `${when}: its scope is the page's folder`);
  const served = new Map(icons.map((icon) => [icon.url, icon]));
  const purposes = (icon) => (icon.purpose ?? 'any').split(' ');
  for (const icon of fields.icons) {
    const got = served.get(new URL(icon.src, manifest.url).href);
    assert.equal(got.status, 200, `${when}: ${icon.src}`);
    assert.equal(got.type.split(';')[0], icon.type, `${when}: ${icon.src}'s type`);
    assert.ok(got.width > 0, `${when}: ${icon.src} decodes`);
    if (icon.sizes !== 'any') {
      assert.equal(`${got.width}x${got.height}`, icon.sizes, `${when}: ${icon.src}'s size`);
    }
  }
  const has = (type, sizes, purpose) =>
    fields.icons.some((icon) => icon.type === type && icon.sizes === sizes && purposes(icon).includes(purpose));
  assert.ok(has('image/png', '192x192', 'any') && has('image/png', '512x512', 'any'), `${when}: PNGs of 192 and 512`);
  assert.ok(has('image/png', '512x512', 'maskable'), `${when}: a maskable PNG`);
  assert.ok(has('image/svg+xml', 'any', 'any'), `${when}: an SVG`);
  assert.ok(linked.length >= 2, `${when}: the page names its icon and its touch icon`);
  for (const url of linked) {
    assert.equal(served.get(url).status, 200, `${when}: ${url}`);
    assert.ok(served.get(url).width > 0, `${when}: ${url} decodes`);
  }
}

// What Chromium says keeps the page in `page` from being installed (none where it can be), and
// the errors it found in its manifest.
async function installability(page) {
  const session = await page.createCDPSession();
  try {
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    const { errors } = await session.send('Page.getAppManifest');
    return { installabilityErrors, errors };
  } finally {
    await session.detach();
  }
}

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

    test('served with the header that forbids framing, the page works, offline too, and another site cannot frame it', async () => {
      const browser = await launch(name);
      let server = await serve(site, framingHeader);
      const plain = await serve(site);
      try {
        const base = new URL(folder, server.url).href;
        assert.equal(await shownFramed(browser, `${new URL(folder, plain.url).href}?seed=3&rolls=30`), true, 'framed without the header');
        const page = await browser.newPage();
        await page.goto(`${base}?seed=3&rolls=30`);
        assert.equal(await shown(page, base, '3', '30'), header('3', '30'));
        await page.waitForFunction(() => document.getElementById('count-status').textContent === 'All 30 rolls counted.', { timeout: 60000 });
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        assert.equal(await shownFramed(browser, `${base}?seed=3&rolls=30`), false, 'framed with the header');

        // The service worker keeps the header with index.html.
        await server.close();
        server = null;
        await page.goto(`${base}?seed=4&rolls=20`);
        assert.equal(await shown(page, base, '4', '20'), header('4', '20'), 'offline');
        assert.equal(await shownFramed(browser, `${base}?seed=4&rolls=20`), false, 'framed offline');
      } finally {
        await server?.close();
        await plain.close();
        await browser.close();
      }
    });

    test('a phone can install it: its manifest names the page and its icons, which load, online and offline', async () => {
      const browser = await launch(name);
      let server = await serve(site);
      try {
        const base = new URL(folder, server.url).href;
        const page = await browser.newPage();
        await page.goto(`${base}?seed=3&rolls=30`);
        await shown(page, base, '3', '30');
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
        checkHomeScreen(await homeScreenFiles(page), base, 'online');
        if (name === 'chromium') {
          assert.deepEqual(await installability(page), { installabilityErrors: [], errors: [] }, 'online');
        }

        await server.close();
        server = null;
        await page.goto(`${base}?seed=4&rolls=20`);
        await shown(page, base, '4', '20');
        checkHomeScreen(await homeScreenFiles(page), base, 'offline');
        if (name === 'chromium') {
          assert.deepEqual(await installability(page), { installabilityErrors: [], errors: [] }, 'offline');
        }
      } finally {
        await server?.close();
        await browser.close();
      }
    });
  });
}

// The header that the page's docs give for serving it so that no other site can frame it.
const framingHeader = (() => {
  const docs = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../docs/web-page.md'), 'utf8');
  const found = docs.match(/^(Content-Security-Policy): (.*frame-ancestors.*)$/m);
  assert.ok(found, "docs/web-page.md gives a Content-Security-Policy header with frame-ancestors, alone on its line");
  return { [found[1]]: found[2] };
})();

// A page of another origin (another port) that frames `address`; resolves to {url, close()}.
async function framingSite(address) {
  const folder = mkdtempSync(join(tmpdir(), 'dice-web-framing-'));
  writeFileSync(
    join(folder, 'index.html'),
    `<!doctype html><title>framing</title>
<iframe src="${address}" width="800" height="600" onload="document.body.dataset.loaded = 'yes'"></iframe>\n`,
  );
  const server = await serve(folder);
  return {
    url: server.url,
    close: async () => {
      await server.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Whether the page at `address`, framed by a page of another origin in a new tab of `browser`,
// is shown in its frame once the frame has loaded (a frame refused shows the browser's error page).
async function shownFramed(browser, address) {
  const framing = await framingSite(address);
  const tab = await browser.newPage();
  try {
    await tab.goto(framing.url);
    await tab.waitForFunction(() => document.body?.dataset.loaded === 'yes', { timeout: 60000 });
    const frame = tab.mainFrame().childFrames()[0];
    return await frame.evaluate(() => document.getElementById('table-form') !== null).catch(() => false);
  } finally {
    await tab.close();
    await framing.close();
  }
}
