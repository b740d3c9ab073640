// Keeps the page working offline once it has been loaded, and every tab on one version, whole.
//
// scripts/web_page.sh writes the two lines below when it assembles the page: `version`, the name of
// the folder of the page's files (the first 16 hex digits of a digest of them all, which that
// script computes), and `pageFiles`, the page's files (index.html, and the files in that folder),
// each with the integrity hash of its bytes as served.
//
// A file in a version's folder (VERSION/app.js, and all that the page loads relative to it: its
// modules, its workers, the .wasm) never changes, as its address names its version. It is answered
// from the cache of that version where there is one, whatever version this worker is, else from
// the network; so a tab keeps loading its own version's files after a new one is installed.
// index.html, the page's address, comes from the server first, past the browser's HTTP cache, so
// the next load after an update is the new version; only when the server cannot be reached is it
// answered from the cache, with the version of this worker (the last installed), whose files the
// cache holds too.
//
// Installing stores the whole file set, fetched past the HTTP cache, in a cache named for the
// version, each fetched with its integrity hash, which the browser checks: a set of which one file
// does not match (the server changed files while they were fetched) is not installed. Each tab holds a shared Web Lock named for its
// version for as long as it is open (page-version.js), and so does this worker while it installs;
// activating, and a message from a page (which it sends when it loads, and when the last tab of
// another version has gone), deletes the caches of the versions that no tab runs and no worker of
// the page's is, so a version's files are kept while a tab of it is open and one copy is kept once
// none is. Nothing is stored while answering, so a full storage never changes what is served.

const version = 'unstamped';
const pageFiles = [];

const cachePrefix = 'dice-page-';
const lockPrefix = 'dice-page-version-';
const cacheName = cachePrefix + version;
const scope = new URL(self.registration.scope);
const versionFolder = /^([0-9a-f]{16})\//;

// Each answer's body is read as soon as it comes: a browser has a few connections to a server, and
// an answer it cannot keep in its HTTP cache (Cache-Control: no-store) holds its connection until
// its body is read, so waiting for all answers before reading any would wait for ever.
async function storeVersion() {
  const files = await Promise.all(
    pageFiles.map(async ([name, integrity]) => {
      const response = await fetch(new URL(name, scope), { cache: 'reload', integrity });
      if (!response.ok) {
        throw new Error(`${name}: ${response.status}`);
      }
      const bytes = await response.clone().arrayBuffer();
      // A file that came through a redirect (a server that sends index.html's address to its
      // folder's) is kept as its contents alone: a response that followed a redirect cannot answer a
      // navigation, and would leave the page offline without its address.
      const kept = response.redirected
        ? new Response(bytes, { status: response.status, statusText: response.statusText, headers: response.headers })
        : response;
      return { name, response: kept, bytes };
    }),
  );
  const cache = await caches.open(cacheName);
  await Promise.all(files.map(({ name, response }) => cache.put(new URL(name, scope), response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const had = await caches.has(cacheName); // kept for a tab of this version: it stays
      try {
        const locks = self.navigator.locks;
        await (locks ? locks.request(lockPrefix + version, { mode: 'shared' }, storeVersion) : storeVersion());
      } catch (error) {
        if (!had) {
          await caches.delete(cacheName);
        }
        throw error; // not installed: the worker before stays, with its whole version
      }
      await self.skipWaiting();
    })(),
  );
});

// The version of the service worker `worker` (its address's query), or null.
function versionOf(worker) {
  return worker ? new URL(worker.scriptURL).searchParams.get('v') : null;
}

// Deletes the caches of the versions that no open tab runs (their lock is free) and that are not
// this worker's nor any other worker's of the page's (being installed, installed or active). The
// caches are listed first: a version whose cache is listed is, when the rest is looked up, that of
// a tab, or of a worker that holds its lock while it installs, or that has installed it.
async function removeOldVersions() {
  const names = await caches.keys();
  const { held = [] } = (await self.navigator.locks?.query()) ?? {};
  const { installing, waiting, active } = self.registration;
  const kept = new Set([
    version,
    ...held.filter((lock) => lock.name.startsWith(lockPrefix)).map((lock) => lock.name.slice(lockPrefix.length)),
    ...[installing, waiting, active].map(versionOf),
  ]);
  const old = names.filter((name) => name.startsWith(cachePrefix) && !kept.has(name.slice(cachePrefix.length)));
  await Promise.all(old.map((name) => caches.delete(name)));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(removeOldVersions().then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data?.type === 'remove-old-versions') {
    event.waitUntil(removeOldVersions());
  }
});

// The answer `answer` from the network, read whole: Chromium keeps a worker that passed on an
// answer still coming from the network busy after the tab's workers that asked for it are ended,
// for about 30 s, until it stops as idle; until then a new version's worker is not activated, and
// the loads that it answers, a new tab's included, can wait for it.
async function readWhole(answer) {
  const { type, status, statusText, headers } = answer;
  if (type === 'opaqueredirect' || [204, 205, 304].includes(status)) {
    return answer; // no body to read
  }
  return new Response(await answer.arrayBuffer(), { status, statusText, headers });
}

// A file of the version `folder`: from that version's cache where there is one, else the network.
async function versionFile(request, url, folder) {
  const name = cachePrefix + folder;
  if (await caches.has(name)) {
    const cached = await (await caches.open(name)).match(new URL(url.pathname, url.origin));
    if (cached) {
      return cached;
    }
  }
  return readWhole(await fetch(request));
}

// Any other file of the page's (index.html): from the server, past the HTTP cache; where the
// server cannot be reached, index.html from this worker's version.
// A redirect is passed on as it came (for a navigation, as the opaque redirect that its mode asks
// for), so that the browser follows it itself, and the address shown is the one redirected to:
// Chromium refuses to show a navigation answered with a response that followed one.
async function latestFile(request, name) {
  try {
    return await readWhole(await fetch(request.url, { cache: 'reload', credentials: 'same-origin', redirect: request.redirect }));
  } catch (error) {
    const cached =
      (name === '' || name === 'index.html') && (await caches.match(new URL('index.html', scope), { cacheName }));
    if (cached) {
      return cached;
    }
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
    return;
  }
  const name = url.pathname.slice(scope.pathname.length);
  const folder = name.match(versionFolder)?.[1];
  event.respondWith(folder ? versionFile(request, url, folder) : latestFile(request, name));
});
