// A new version of the page reaches its users whole, and the last one stays usable offline: two
// builds of the page that differ in a mark in every file are served one after the other from the
// same address, in headless Chromium and Firefox, by a server that sends only Last-Modified (as
// `python3 -m http.server` does) and by one that lets browsers keep every file for a year.
//
//   DICE_WEB_ROOT=build-web node --test web/test/update.test.js
//
// Both builds' files carry the same modification time, as a release's files do, so that nothing
// but their contents tells them apart.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserNames, launch, serve } from './browsers.js';

const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
const stamp = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/web_page.sh');
const fileTime = new Date('2024-01-01T00:00:00Z');

// A copy of the page in which every file reports `mark`: the heading shows it, the style sheet
// sets --build, app.js keeps it in window.pageBuild along with what its preview worker reports
// for the worker, its two modules and the WebAssembly module (a custom section "build").
function makeBuild(folder, mark) {
  cpSync(root, folder, { recursive: true });
  const edit = (name, change) => writeFileSync(join(folder, name), change(readFileSync(join(folder, name), 'utf8')));
  edit('index.html', (text) => text.replace('<h1>dice</h1>', `<h1>dice <span id="build">${mark}</span></h1>`));
  appendFileSync(join(folder, 'style.css'), `:root { --build: '${mark}'; }\n`);
  appendFileSync(
    join(folder, 'app.js'),
    `window.pageBuild = { app: '${mark}' };\n` +
      `previewWorker.addEventListener('message', ({ data }) => {\n` +
      `  if (data.type === 'build') window.pageBuild.worker = data.build;\n` +
      `});\n`,
  );
  appendFileSync(join(folder, 'wasi-imports.js'), `export const build = '${mark}';\n`);
  appendFileSync(
    join(folder, 'dice-table.js'),
    `export const build = '${mark}';\n` +
      `export const wasmBuild = tableModule().then((module) =>\n` +
      `  new TextDecoder().decode(WebAssembly.Module.customSections(module, 'build')[0]));\n`,
  );
  appendFileSync(
    join(folder, 'table-worker.js'),
    `import { build as tableBuild, wasmBuild } from './dice-table.js';\n` +
      `import { build as importsBuild } from './wasi-imports.js';\n` +
      `wasmBuild.then((wasm) => postMessage({ type: 'build', build: [` +
      `'${mark}', tableBuild, importsBuild, wasm].join('') }));\n`,
  );
  const section = Buffer.concat([Buffer.from([0, 7, 5]), Buffer.from('build'), Buffer.from(mark)]);
  appendFileSync(join(folder, 'dice_table.wasm'), section);
  execFileSync('bash', [stamp, '--stamp', folder]);
  for (const name of readdirSync(folder)) {
    utimesSync(join(folder, name), fileTime, fileTime);
  }
  return readFileSync(join(folder, 'sw.js'), 'utf8').match(/^const version = '([0-9a-f]{64})';$/m)[1];
}

// Puts the files of `build` at the address served, as an update does.
function publish(build, site) {
  cpSync(build, site, { recursive: true, preserveTimestamps: true });
}

// `python3 -m http.server` on 127.0.0.1 serving `site`; resolves to {url, close()}.
async function pythonServer(site) {
  const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const timer = setTimeout(() => child.kill(), 600000);
  const port = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (data) => {
      text += data;
      const found = text.match(/port (\d+)/);
      if (found) {
        resolve(found[1]);
      }
    });
    child.on('exit', () => reject(new Error('python3 -m http.server ended')));
  });
  return {
    url: `http://127.0.0.1:${port}/`,
    close: async () => {
      clearTimeout(timer);
      child.kill();
    },
  };
}

// A server that tells browsers to keep each file for a year without asking again.
function longLivedServer(site) {
  return serve(site, {
    'Cache-Control': 'public, max-age=31536000, immutable',
    'Last-Modified': fileTime.toUTCString(),
  });
}

// What each part of the page that `page` runs reports: one letter per file.
async function running(page) {
  await page.waitForFunction(
    () =>
      document.getElementById('build') &&
      window.pageBuild?.worker &&
      getComputedStyle(document.body).getPropertyValue('--build'),
    { timeout: 20000 },
  );
  return page.evaluate(() => {
    const css = getComputedStyle(document.body).getPropertyValue('--build').replace(/[^A-Z]/g, '');
    return document.getElementById('build').textContent + css + window.pageBuild.app + window.pageBuild.worker;
  });
}

// Waits until the service worker holds `version` and nothing else; resolves to the addresses
// that its cache holds.
async function cachesHold(page, version) {
  await page.waitForFunction(
    async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === name && navigator.serviceWorker.controller !== null;
    },
    { timeout: 20000 },
    `dice-page-${version}`,
  );
  return page.evaluate(async (name) => {
    const requests = await (await caches.open(name)).keys();
    return requests.map((request) => request.url).sort();
  }, `dice-page-${version}`);
}

// The addresses of the files that the build in `folder` lists, at `url`.
function listedFiles(folder, url) {
  const list = readFileSync(join(folder, 'sw.js'), 'utf8').match(/^const pageFiles = \[(.*)\];$/m)[1];
  return list
    .split(', ')
    .map((name) => new URL(name.slice(1, -1), url).href)
    .sort();
}

let folder;
let builds;
before(() => {
  folder = mkdtempSync(join(tmpdir(), 'dice-web-update-'));
  builds = {};
  for (const mark of ['A', 'B']) {
    const build = join(folder, mark);
    builds[mark] = { folder: build, version: makeBuild(build, mark) };
  }
});
after(() => rmSync(folder, { recursive: true, force: true }));

const servers = { 'python3 -m http.server': pythonServer, 'a year-long cache lifetime': longLivedServer };

for (const name of browsersTested) {
  describe(name, () => {
    let browser;
    before(async () => {
      browser = await launch(name);
    });
    after(() => browser?.close());

    for (const [serverName, startServer] of Object.entries(servers)) {
      test(`served with ${serverName}, the next load runs the new version whole, and offline the last`, async () => {
        const site = join(folder, `site-${name}-${serverName.replace(/\W/g, '')}`);
        publish(builds.A.folder, site);
        let server = await startServer(site);
        const context = await browser.createBrowserContext();
        try {
          const page = await context.newPage();
          await page.goto(`${server.url}?seed=4&rolls=10`);
          assert.equal(await running(page), 'AAAAAAA', 'the first version');
          assert.deepEqual(await cachesHold(page, builds.A.version), listedFiles(builds.A.folder, server.url));
          await page.reload();
          assert.equal(await running(page), 'AAAAAAA', 'the first version, from its worker');

          publish(builds.B.folder, site);
          await page.reload();
          assert.equal(await running(page), 'BBBBBBB', 'after a reload, the new version');
          const visit = await context.newPage();
          await visit.goto(`${server.url}?seed=5&rolls=10`);
          assert.equal(await running(visit), 'BBBBBBB', 'on a new visit, the new version');
          await visit.close();
          await cachesHold(page, builds.B.version);

          await server.close();
          for (const address of [server.url, `${server.url}?seed=6&rolls=20`]) {
            await page.goto(address);
            assert.equal(await running(page), 'BBBBBBB', `offline at ${address}, the last version`);
          }
          assert.deepEqual(
            await cachesHold(page, builds.B.version),
            listedFiles(builds.B.folder, server.url),
            'one copy of each file',
          );
          server = null;
        } finally {
          await server?.close();
          await context.close();
        }
      });
    }
  });
}
