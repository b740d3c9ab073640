// A new version of the page reaches every tab whole, and a tab keeps its own. Two builds of the
// page are made, each with a mark in every file of the page that the assembled folder holds (found
// by listing it, so that a file added later is marked too), each kind of file marked in a way that
// the running page reports: an HTML file a meta element, a style sheet a custom property, a module
// records its mark when it runs (and, in a worker, adds the marks of the worker's modules to every
// message the worker sends), the .wasm a custom section that the worker reads when it compiles it,
// and the files that the page only links to (its manifest and icons) a text that the page reads by
// fetching each of them.
// The builds are served one after the other from the same address, in headless Chromium and
// Firefox, by `python3 -m http.server` (Last-Modified only; the new files dated alike and dated
// later) and by a server that lets browsers keep every file for a year; every file of the page
// must then report the one version expected. A version whose files the server changed after they
// were assembled is not installed.
//
//   DICE_NATIVE=build-program/dice DICE_WEB_ROOT=build-web node --test web/test/update.test.js

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { crc32 } from 'node:zlib';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { browserNames, launch, privateFiles, serve } from './browsers.js';

const browsersTested = (process.env.DICE_WEB_BROWSERS ?? browserNames.join(',')).split(',');
const root = resolve(process.env.DICE_WEB_ROOT ?? 'build-web');
const native = resolve(process.env.DICE_NATIVE ?? 'build-program/dice');
const stamp = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/web_page.sh');
// How long a test waits for a new version to run, to be installed, or for a navigation (a bound,
// not a measure). Chromium activates a new version's service worker only once the old one has no
// work left, and here it sometimes held the old one until it stopped as idle, about 30 s later;
// until then the loads it answers may wait too, so a loaded machine needs well over that.
const updateBound = 120000;
const fileTime = new Date('2024-01-01T00:00:00Z');
const laterTime = new Date('2024-06-01T00:00:00Z');

// Every file under `folder` (its path from there), recursively.
function filesUnder(folder, base = '') {
  return readdirSync(join(folder, base), { withFileTypes: true }).flatMap((entry) => {
    const path = base ? `${base}/${entry.name}` : entry.name;
    return entry.isDirectory() ? filesUnder(folder, path) : [path];
  });
}

// The page's files in the assembled `folder`: all but the service worker and the license.
function pageFiles(folder) {
  return filesUnder(folder)
    .filter((path) => path !== 'sw.js' && path !== 'LICENSE')
    .sort();
}

// The name a file's mark is reported under: its path without the version's folder, which the
// mark changes.
const markKey = (path) => path.replace(/^[0-9a-f]{16}\//, '');
const cssProperty = (key) => `--mark-${key.replace(/[^a-zA-Z0-9]/g, '-')}`;

// What every module of the page gets at its end: it records its mark, and in a worker, the first
// to run makes the worker add the marks recorded there to every message it sends, and read the
// marks of every .wasm it compiles.
function moduleMark(key, mark) {
  return `
;(() => {
  const marks = (globalThis.pageMarks ??= {});
  marks[${JSON.stringify(key)}] = ${JSON.stringify(mark)};
  if (typeof WorkerGlobalScope === 'undefined' || globalThis.marksSent) {
    return;
  }
  globalThis.marksSent = true;
  const post = globalThis.postMessage.bind(globalThis);
  globalThis.postMessage = (message, ...rest) =>
    post(typeof message === 'object' && message !== null ? { ...message, marks } : message, ...rest);
  const compile = WebAssembly.compile;
  WebAssembly.compile = async (...args) => {
    const module = await compile(...args);
    for (const section of WebAssembly.Module.customSections(module, 'build')) {
      const [file, fileMark] = new TextDecoder().decode(section).split('=');
      marks[file] = fileMark;
    }
    return module;
  };
})();
`;
}

// The mark of a file that the page links to but runs nothing of (its manifest and its icons), in
// its text: the page reports it by fetching each such file, as the browser gets it.
const linkedMark = (key, mark) => `page-mark ${key}=${mark};`;

// A copy of the page in `folder` in which every file reports `mark`; resolves to {folder, version,
// keys}: the version folder's name and the names that the marks are reported under.
function makeBuild(folder, mark) {
  cpSync(root, folder, { recursive: true });
  const keys = [];
  for (const path of pageFiles(folder)) {
    const file = join(folder, path);
    const key = markKey(path);
    keys.push(key);
    const type = extname(path);
    if (type === '.html') {
      const text = readFileSync(file, 'utf8');
      assert.match(text, /<\/title>\n/);
      writeFileSync(file, text.replace('</title>\n', `</title>\n<meta name="page-mark" content="${key}=${mark}">\n`));
    } else if (type === '.css') {
      appendFileSync(file, `:root { ${cssProperty(key)}: '${mark}'; }\n`);
    } else if (type === '.js') {
      appendFileSync(file, moduleMark(key, mark));
    } else if (type === '.wasm') {
      const content = Buffer.from(`${key}=${mark}`);
      appendFileSync(file, Buffer.concat([Buffer.from([0, 6 + content.length, 5]), Buffer.from('build'), content]));
    } else if (type === '.webmanifest') {
      const manifest = JSON.parse(readFileSync(file, 'utf8'));
      writeFileSync(file, JSON.stringify({ ...manifest, page_mark: linkedMark(key, mark) }));
    } else if (type === '.svg') {
      appendFileSync(file, `<!-- ${linkedMark(key, mark)} -->\n`);
    } else if (type === '.png') {
      // A text chunk before the image's end (its last 12 bytes).
      const bytes = readFileSync(file);
      const body = Buffer.concat([Buffer.from('tEXt'), Buffer.from(`Comment\0${linkedMark(key, mark)}`, 'latin1')]);
      const length = Buffer.alloc(4);
      length.writeUInt32BE(body.length - 4);
      const crc = Buffer.alloc(4);
      crc.writeUInt32BE(crc32(body));
      writeFileSync(file, Buffer.concat([bytes.subarray(0, -12), length, body, crc, bytes.subarray(-12)]));
    } else {
      throw new Error(`the test has no way to mark ${path}: give it one`);
    }
  }
  execFileSync('bash', [stamp, '--stamp', folder]);
  const version = filesUnder(folder)
    .find((path) => /^[0-9a-f]{16}\//.test(path))
    .slice(0, 16);
  return { folder, version, keys: keys.sort() };
}

// Puts the files of `build` at the address served, in place of those there, dated `time`; without
// the service worker where `serviceWorker` is false.
function publish(build, site, time, { serviceWorker = true } = {}) {
  for (const entry of readdirSync(site)) {
    rmSync(join(site, entry), { recursive: true, force: true });
  }
  cpSync(build.folder, site, { recursive: true });
  if (!serviceWorker) {
    rmSync(join(site, 'sw.js'));
  }
  for (const path of [...filesUnder(site), '.']) {
    utimesSync(join(site, path), time, time);
  }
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
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill();
      await exited;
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

// A server that lets browsers keep nothing.
function noStoreServer(site) {
  return serve(site, { 'Cache-Control': 'no-store' });
}

// A new tab of `browser` in which every worker that the page starts keeps what it reports (the
// marks of its files) and the types of the jobs that the page sends it, and reportMarks() gives
// the marks that the page reports: for each file, every mark seen for it, joined.
async function newTab(browser) {
  const page = await browser.newPage();
  page.setDefaultNavigationTimeout(updateBound);
  await page.evaluateOnNewDocument(() => {
    window.workersStarted = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(...args) {
        super(...args);
        const record = { marks: {}, jobs: [] };
        window.workersStarted.push(record);
        this.record = record;
        this.addEventListener('message', ({ data }) => Object.assign(record.marks, data?.marks));
      }

      postMessage(message, ...rest) {
        this.record.jobs.push(message?.type);
        super.postMessage(message, ...rest);
      }
    };
    // The marks in the files that the page links to and runs nothing of: its manifest, the icons
    // that it names, and those that the manifest names; each fetched once.
    const linkedMarks = () =>
      (window.linkedMarks ??= (async () => {
        const text = async (url) => new TextDecoder('latin1').decode(await (await fetch(url)).arrayBuffer());
        const manifest = document.querySelector('link[rel="manifest"]')?.href;
        const urls = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')].map((link) => link.href);
        const texts = [];
        if (manifest) {
          const manifestText = await text(manifest);
          texts.push(manifestText);
          urls.push(...JSON.parse(manifestText).icons.map((icon) => new URL(icon.src, manifest).href));
        }
        texts.push(...(await Promise.all([...new Set(urls)].map(text))));
        return texts.flatMap((content) => [...content.matchAll(/page-mark ([^\s=]+)=(\w+);/g)].map((found) => found.slice(1)));
      })().catch((error) => {
        window.linkedMarks = null;
        throw error;
      }));
    // `cssKeys`: the style sheets, whose marks are the custom properties `cssProperties`.
    window.reportMarks = async (cssKeys, cssProperties) => {
      const marks = {};
      const add = (key, mark) => (marks[key] ??= new Set()).add(mark);
      for (const [key, mark] of await linkedMarks().catch(() => [])) {
        add(key, mark);
      }
      for (const meta of document.querySelectorAll('meta[name="page-mark"]')) {
        add(...meta.content.split('='));
      }
      const style = getComputedStyle(document.documentElement);
      cssKeys.forEach((key, i) => {
        const mark = style.getPropertyValue(cssProperties[i]).replace(/[\s'"]/g, '');
        if (mark) {
          add(key, mark);
        }
      });
      for (const [key, mark] of Object.entries(window.pageMarks ?? {})) {
        add(key, mark);
      }
      for (const worker of window.workersStarted) {
        for (const [key, mark] of Object.entries(worker.marks)) {
          add(key, mark);
        }
      }
      return Object.fromEntries(Object.entries(marks).map(([key, set]) => [key, [...set].sort().join('')]));
    };
  });
  return page;
}

// The marks that the page in `page` (a tab of newTab's) reports, once every file of `build` has
// reported one.
async function running(page, build) {
  const css = build.keys.filter((key) => key.endsWith('.css'));
  const report = () => page.evaluate((...args) => window.reportMarks(...args), css, css.map(cssProperty));
  await page
    .waitForFunction(
      async (keys, ...args) => {
        const marks = await window.reportMarks(...args);
        return keys.every((key) => key in marks);
      },
      { timeout: updateBound },
      build.keys,
      css,
      css.map(cssProperty),
    )
    .catch(async (error) => {
      const marks = await report().catch(() => ({}));
      throw new Error(`${error.message}: files that reported no mark: ${build.keys.filter((key) => !(key in marks))}`);
    });
  return report();
}

// Every file of `build` with the mark `mark`.
function whole(build, mark) {
  return Object.fromEntries(build.keys.map((key) => [key, mark]));
}

// Waits until the service worker controls `page` and its caches hold the version of `build` and
// nothing else; resolves to the addresses that its cache holds.
async function cachesHold(page, build) {
  const name = `dice-page-${build.version}`;
  await page
    .waitForFunction(
      async (cache) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === cache && navigator.serviceWorker.controller !== null;
      },
      { timeout: updateBound },
      name,
    )
    .catch(async (error) => {
      const state = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const worker = (which) => registration?.[which] && `${registration[which].scriptURL} ${registration[which].state}`;
        return JSON.stringify({
          caches: await caches.keys(),
          controller: navigator.serviceWorker.controller?.scriptURL ?? null,
          installing: worker('installing'),
          waiting: worker('waiting'),
          active: worker('active'),
          locks: (await navigator.locks.query()).held.map((lock) => lock.name),
        });
      });
      throw new Error(`${error.message}: not ${name} alone: ${state}`);
    });
  return page.evaluate(async (cache) => {
    const requests = await (await caches.open(cache)).keys();
    return requests.map((request) => request.url).sort();
  }, name);
}

// The addresses at `url` of the page's files in `build`, as the folder lists them.
function addresses(build, url) {
  return pageFiles(build.folder)
    .map((path) => new URL(path, url).href)
    .sort();
}

// Waits until the service worker of the version of `build` is active.
function activeIs(page, build) {
  return page.waitForFunction(
    async (version) => {
      const active = (await navigator.serviceWorker.getRegistration())?.active;
      return active?.state === 'activated' && active.scriptURL.endsWith(`?v=${version}`);
    },
    { timeout: updateBound },
    build.version,
  );
}

// Waits for the download job in `page` to end; resolves to the status text.
async function jobEnd(page) {
  await page.waitForFunction(
    () =>
      document.getElementById('cancel').hidden &&
      /^(Done|Failed|Cancelled)/.test(document.getElementById('progress-text').textContent),
    { timeout: 120000 },
  );
  return page.$eval('#progress-text', (text) => text.textContent);
}

// The contents of the file `path` of the origin's private file system, as text (latin1).
function privateFile(page, path) {
  return page.evaluate(async (parts) => {
    let folder = await navigator.storage.getDirectory();
    for (const part of parts.slice(0, -1)) {
      folder = await folder.getDirectoryHandle(part);
    }
    const file = await (await folder.getFileHandle(parts.at(-1))).getFile();
    return new TextDecoder('latin1').decode(await file.arrayBuffer());
  }, path.split('/'));
}

let folder;
let builds;
before(() => {
  folder = mkdtempSync(join(tmpdir(), 'dice-web-update-'));
  builds = {};
  for (const mark of ['A', 'B']) {
    builds[mark] = makeBuild(join(folder, mark), mark);
  }
  assert.notEqual(builds.A.version, builds.B.version);
});
after(() => rmSync(folder, { recursive: true, force: true }));

// The servers, and the date of the new version's files.
const updates = [
  { server: 'python3 -m http.server', start: pythonServer, dated: 'alike', time: fileTime },
  { server: 'python3 -m http.server', start: pythonServer, dated: 'later', time: laterTime },
  { server: 'a year-long cache lifetime', start: longLivedServer, dated: 'alike', time: fileTime },
];

let sites = 0;
function newSite() {
  const site = join(folder, `site-${++sites}`);
  cpSync(builds.A.folder, site, { recursive: true });
  return site;
}

for (const name of browsersTested) {
  describe(name, () => {
    for (const { server: serverName, start, dated, time } of updates) {
      test(`served with ${serverName}, the new files dated ${dated}: a reload, a new visit and a restart run the new version whole, and offline the last`, async () => {
        const site = newSite();
        publish(builds.A, site, fileTime);
        const profile = mkdtempSync(join(tmpdir(), `dice-web-${name}-kept-`));
        let browser = await launch(name, { profile });
        let server = await start(site);
        try {
          let page = await newTab(browser);
          await page.goto(`${server.url}?seed=4&rolls=10`);
          assert.deepEqual(await running(page, builds.A), whole(builds.A, 'A'), 'the first version');
          assert.deepEqual(await cachesHold(page, builds.A), addresses(builds.A, server.url));
          await page.reload();
          assert.deepEqual(await running(page, builds.A), whole(builds.A, 'A'), 'the first version, from its worker');

          publish(builds.B, site, time);
          await page.reload();
          assert.deepEqual(await running(page, builds.B), whole(builds.B, 'B'), 'after a reload, the new version');
          const visit = await newTab(browser);
          await visit.goto(`${server.url}?seed=5&rolls=10`);
          assert.deepEqual(await running(visit, builds.B), whole(builds.B, 'B'), 'on a new visit, the new version');
          await visit.close();
          assert.deepEqual(await cachesHold(page, builds.B), addresses(builds.B, server.url), 'the new version only');

          await browser.close();
          browser = await launch(name, { profile });
          page = await newTab(browser);
          await page.goto(`${server.url}?seed=6&rolls=10`);
          assert.deepEqual(await running(page, builds.B), whole(builds.B, 'B'), 'after a restart, the new version');

          await server.close();
          server = null;
          for (const address of [page.url(), `${page.url().split('?')[0]}?seed=7&rolls=20`]) {
            await page.goto(address);
            assert.deepEqual(
              await running(page, builds.B),
              whole(builds.B, 'B'),
              `offline at ${address}, the last version`,
            );
          }
          assert.deepEqual(await cachesHold(page, builds.B), addresses(builds.B, page.url()), 'one copy of each file');
        } finally {
          await server?.close();
          await browser.close();
          rmSync(profile, { recursive: true, force: true });
        }
      });
    }

    // With a server whose files browsers keep nothing of, only the service worker's cache of the
    // old version can give the old tab its files.
    for (const [serverName, start] of [
      ['python3 -m http.server', pythonServer],
      ['a server that lets browsers keep nothing', noStoreServer],
    ]) {
      test(`a tab opened before an update keeps running its own version, whole: its download is made by it (${serverName})`, async () => {
        const site = newSite();
        publish(builds.A, site, fileTime);
        const browser = await launch(name);
        const server = await start(site);
        try {
          const old = await newTab(browser);
          await old.goto(`${server.url}?seed=3&rolls=1000`);
          assert.deepEqual(await running(old, builds.A), whole(builds.A, 'A'));
          await cachesHold(old, builds.A);
          const workerFiles = await old.evaluate(() => Object.keys(window.workersStarted[0].marks).sort());

          publish(builds.B, site, laterTime);
          const fresh = await newTab(browser);
          await fresh.goto(server.url);
          assert.deepEqual(await running(fresh, builds.B), whole(builds.B, 'B'));
          await activeIs(fresh, builds.B);
          const kept = await fresh.evaluate(() => caches.keys());
          assert.deepEqual(
            kept.sort(),
            [`dice-page-${builds.A.version}`, `dice-page-${builds.B.version}`].sort(),
            'the old version is kept for its tab',
          );

          await old.bringToFront();
          await old.click('#download');
          assert.match(await jobEnd(old), /^Done/);
          const made = await old.evaluate(
            () => window.workersStarted.find((worker) => worker.jobs.includes('file')).marks,
          );
          assert.deepEqual(
            made,
            Object.fromEntries(workerFiles.map((key) => [key, 'A'])),
            'the file is made by the old version, whole',
          );
          const files = await privateFiles(old);
          assert.equal(files.length, 1, `one file: ${files.map((file) => file.path)}`);
          assert.match(files[0].path, /^tables\/[^/]+$/, "in the page's folder");
          const expected = execFileSync(native, ['3', '1000']).toString('latin1');
          assert.equal(await privateFile(old, files[0].path), expected, 'the table');
          assert.equal(await old.$eval('#new-version', (note) => note.hidden), true, 'nothing to reload');

          await old.close();
          // Nothing else loads: the tab of the new version sees the old one's last tab go.
          assert.deepEqual(
            await cachesHold(fresh, builds.B),
            addresses(builds.B, server.url),
            'once its tab is gone, the old version goes',
          );
        } finally {
          await server.close();
          await browser.close();
        }
      });
    }

    test('without a service worker, a tab whose version is gone from the server says so, and loads the new one whole', async () => {
      const site = newSite();
      publish(builds.A, site, fileTime, { serviceWorker: false });
      const browser = await launch(name);
      const server = await noStoreServer(site);
      try {
        const old = await newTab(browser);
        await old.goto(`${server.url}?seed=3&rolls=1000`);
        assert.deepEqual(await running(old, builds.A), whole(builds.A, 'A'));
        assert.equal(await old.evaluate(() => navigator.serviceWorker.controller), null);
        const started = await old.evaluate(() => window.workersStarted.length);

        publish(builds.B, site, laterTime, { serviceWorker: false });
        await old.click('#download');
        await old.waitForSelector('#new-version:not([hidden])', { timeout: 60000 });
        assert.match(await jobEnd(old), /^Failed/);
        const workers = await old.evaluate(() => window.workersStarted);
        assert.equal(workers.length, started + 1, 'one worker tried for the download');
        assert.deepEqual(workers.at(-1).marks, {}, 'nothing of another version ran');
        assert.deepEqual(await privateFiles(old), [], 'nothing written');

        const loaded = old.waitForNavigation();
        await old.click('#load-new-version');
        await loaded;
        assert.deepEqual(await running(old, builds.B), whole(builds.B, 'B'), 'the new version, whole');
        await old.click('#download');
        assert.match(await jobEnd(old), /^Done/);

        // The first version's index.html, its files gone (as a cache that kept the page but not
        // its files gives it): the page's script cannot be loaded, and the page says so.
        cpSync(join(builds.A.folder, 'index.html'), join(site, 'index.html'));
        const stale = await newTab(browser);
        await stale.goto(server.url);
        await stale.waitForSelector('#new-version:not([hidden])', { timeout: 60000 });
        assert.equal(await stale.$eval('#needs-server', (note) => note.hidden), true);
        publish(builds.B, site, laterTime, { serviceWorker: false });
        const reloaded = stale.waitForNavigation();
        await stale.click('#load-new-version');
        await reloaded;
        assert.deepEqual(await running(stale, builds.B), whole(builds.B, 'B'), 'the new version, whole');
      } finally {
        await server.close();
        await browser.close();
      }
    });

    // The service worker fetches each file with the hash that web_page.sh wrote for it, and the
    // browser refuses a file that does not match: a set that the server changed (index.html, or a
    // file of the version's folder) is not installed, and nothing of it is stored.
    test('a version whose files the server changed is not installed, and none of it is stored', async () => {
      for (const changed of ['index.html', `${builds.A.version}/style.css`]) {
        const site = newSite();
        appendFileSync(join(site, changed), changed.endsWith('.html') ? '<!-- changed -->\n' : '/* changed */\n');
        const browser = await launch(name);
        const server = await noStoreServer(site);
        try {
          const tab = await browser.newPage();
          // The state that the page's service worker ends its installing in: activated or redundant.
          await tab.evaluateOnNewDocument(() => {
            const register = ServiceWorkerContainer.prototype.register;
            window.workerEnd = new Promise((resolve) => {
              ServiceWorkerContainer.prototype.register = async function (...args) {
                const registration = await register.apply(this, args);
                const worker = registration.installing ?? registration.waiting ?? registration.active;
                const settle = () => ['activated', 'redundant'].includes(worker.state) && resolve(worker.state);
                worker.addEventListener('statechange', settle);
                settle();
                return registration;
              };
            });
          });
          await tab.goto(`${server.url}?seed=3&rolls=1000`);
          assert.equal(await tab.evaluate(() => window.workerEnd), 'redundant', changed);
          assert.deepEqual(await tab.evaluate(() => caches.keys()), [], changed);
          assert.equal(await tab.evaluate(() => navigator.serviceWorker.controller), null, changed);
        } finally {
          await server.close();
          await browser.close();
        }
      }
    });
  });
}
