// What the page's tests and its benchmark share: a static web server on the loopback address for
// the assembled page, and headless Chromium and Firefox (Debian's packages) started through
// puppeteer-core, each with a new profile that is removed when the browser is closed; and, for the
// tests, a group of tests run in each browser in turn against the page served.

import { createServer } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves the files of `root` on 127.0.0.1 at a free port, read anew for each request, with
// `headers` added to each answer; resolves to {url, close()}. `redirects` maps a path to the
// [status, path] that it is redirected to, with the query kept.
export async function serve(root, headers = {}, redirects = {}) {
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://localhost');
    const moved = Object.hasOwn(redirects, address.pathname) && redirects[address.pathname];
    if (moved) {
      response.writeHead(moved[0], { Location: moved[1] + address.search, ...headers }).end();
      return;
    }
    let path = decodeURIComponent(address.pathname);
    if (path.endsWith('/')) {
      path += 'index.html';
    }
    try {
      const body = await readFile(join(root, normalize(path)));
      response.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream', ...headers });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}

// Chromium as root, without a sandbox, with nothing that reaches out to the network by itself.
const chromiumArguments = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export const browserNames = ['chromium', 'firefox'];

// The browsers that the tests run in (DICE_WEB_BROWSERS, names joined by commas: both by default),
// and the assembled page that they serve (DICE_WEB_ROOT: build-web by default).
export const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
export const pageRoot = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
for (const name of browsersTested) {
  if (!browserNames.includes(name)) {
    throw new Error(`DICE_WEB_BROWSERS names ${name}: the browsers are ${browserNames.join(', ')}`);
  }
}

// Starts `name` (chromium or firefox) headless; resolves to the browser, whose close() also
// removes its profile, unless the profile was given (`options.profile`, a folder): a browser
// started again with it is the same browser restarted. Firefox's downloads go to the folder
// browser.downloadFolder (in the profile); Chromium's are set per session
// (Browser.setDownloadBehavior).
export async function launch(name, { profile: given, ...options } = {}) {
  const profile = given ?? mkdtempSync(join(tmpdir(), `dice-web-${name}-`));
  const browser = await puppeteer.launch(
    name === 'chromium'
      ? {
          browser: 'chrome',
          executablePath: process.env.DICE_CHROMIUM ?? '/usr/bin/chromium',
          headless: true,
          userDataDir: profile,
          args: chromiumArguments,
          ...options,
        }
      : {
          browser: 'firefox',
          executablePath: process.env.DICE_FIREFOX ?? '/usr/bin/firefox-esr',
          headless: true,
          userDataDir: profile,
          extraPrefsFirefox: {
            'browser.download.dir': join(profile, 'downloads'),
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
          },
          ...options,
        },
  );
  // Firefox saves its downloads there, without asking.
  browser.downloadFolder = join(profile, 'downloads');
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    if (!given) {
      rmSync(profile, { recursive: true, force: true });
    }
  };
  return browser;
}

// Every file in the origin's private file system of `page`, in any folder: [{path, size}], by path.
// A file or folder that the page removes while it is walked (a tab freeing its files) is left
// out, as it is gone.
export function privateFiles(page) {
  return page.evaluate(async () => {
    const files = [];
    const gone = (error) => {
      if (error.name !== 'NotFoundError') {
        throw error;
      }
    };
    const walk = async (folder, base) => {
      try {
        for await (const [name, handle] of folder.entries()) {
          if (handle.kind === 'directory') {
            await walk(handle, `${base}${name}/`);
          } else {
            const size = await handle.getFile().then((file) => file.size, gone);
            if (size !== undefined) {
              files.push({ path: base + name, size });
            }
          }
        }
      } catch (error) {
        gone(error);
      }
    };
    await walk(await navigator.storage.getDirectory(), '');
    return files.sort((a, b) => (a.path < b.path ? -1 : 1));
  });
}

// Declares, for each browser tested, a group of tests (describe) named for the browser and then
// `title`, whose tests `body(session, name)` declares: before them, the page is served
// (session.server) and the browser started (session.browser); then, for each [key, start] of
// `helpers`, session[key] = await start(browser, name); after them, the browser, the server and
// each helper (its close()) are closed. The group's first test checks that the browser is the one
// it is named for, as its version says (Chrome/... or firefox/...).
export function eachBrowser(title, body, helpers = {}) {
  for (const name of browsersTested) {
    describe(`${name}${title}`, () => {
      const session = {};
      before(async () => {
        session.server = await serve(pageRoot);
        session.browser = await launch(name);
        for (const [key, start] of Object.entries(helpers)) {
          session[key] = await start(session.browser, name);
        }
      });
      after(async () => {
        await session.browser?.close();
        await session.server?.close();
        for (const key of Object.keys(helpers)) {
          await session[key]?.close();
        }
      });
      test(`runs in ${name}`, async () => {
        const kind = { chromium: /^(Headless)?Chrome\//, firefox: /^firefox\//i }[name];
        assert.match(await session.browser.version(), kind);
      });
      body(session, name);
    });
  }
}
