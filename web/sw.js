// Keeps the page working offline once it has been loaded, without ever holding back a new version.
//
// scripts/web_page.sh writes the two lines below when it assembles the page: `pageFiles`, every
// file of the page but this one, and `version`, a digest of their contents in that order. The
// page's script and style sheet, and this worker, are loaded with the version as their query: a
// new version of the page is therefore a new worker's address, which the browser installs beside
// this one.
//
// Installing stores the whole file set of `version`, fetched past the browser's HTTP cache, in a
// cache named for it, and checks the contents against `version`: a set that does not match (the
// server changed files while they were fetched) is not installed. Activating deletes every other
// version's cache, so one copy of each file is kept.
//
// Every request of the page's goes to the server first, past the HTTP cache, so the next load
// after the files change runs the new version, all of it, even while this older worker still
// answers; only when the server cannot be reached does the answer come from the cache, and then
// all of it from the one version stored whole. Nothing is stored while answering, so a full
// storage never changes what is served.

const version = 'unstamped';
const pageFiles = [];

const cachePrefix = 'dice-page-';
const cacheName = cachePrefix + version;
const scope = new URL(self.registration.scope);

// The hex SHA-256 digest of the files' bytes, each preceded by its name and its length;
// index.html without the version that its addresses carry as their query.
async function digest(files) {
  const encoder = new TextEncoder();
  const parts = [];
  for (const file of files) {
    let bytes = new Uint8Array(file.bytes);
    if (file.name === 'index.html') {
      bytes = encoder.encode(new TextDecoder().decode(bytes).replaceAll(`?v=${version}"`, '"'));
    }
    parts.push(encoder.encode(`${file.name}\n${bytes.byteLength}\n`), bytes);
  }
  const whole = new Uint8Array(parts.reduce((sum, part) => sum + part.byteLength, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.byteLength;
  }
  const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', whole));
  return Array.from(hash, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

async function storeVersion() {
  const responses = await Promise.all(
    pageFiles.map(async (name) => {
      const response = await fetch(new URL(name, scope), { cache: 'reload' });
      if (!response.ok) {
        throw new Error(`${name}: ${response.status}`);
      }
      return response;
    }),
  );
  const files = await Promise.all(
    responses.map(async (response, i) => ({ name: pageFiles[i], bytes: await response.clone().arrayBuffer() })),
  );
  if ((await digest(files)) !== version) {
    throw new Error('the files served are not those of this version');
  }
  const cache = await caches.open(cacheName);
  await Promise.all(responses.map((response, i) => cache.put(new URL(pageFiles[i], scope), response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    storeVersion()
      .catch(async (error) => {
        await caches.delete(cacheName);
        throw error; // not installed: the worker before stays, with its whole version
      })
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(
        names.filter((name) => name.startsWith(cachePrefix) && name !== cacheName).map((name) => caches.delete(name)),
      );
      await self.clients.claim();
    })(),
  );
});

// The stored file that answers `url`: the page's own address (with any query) is index.html.
function storedName(url) {
  const path = url.pathname;
  if (path === scope.pathname) {
    return 'index.html';
  }
  return path.startsWith(scope.pathname) ? path.slice(scope.pathname.length) : null;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin) {
    return;
  }
  event.respondWith(
    (async () => {
      try {
        return await fetch(request.url, { cache: 'reload', credentials: 'same-origin' });
      } catch (error) {
        const name = storedName(url);
        const stored = name !== null && pageFiles.includes(name);
        const cached = stored && (await caches.match(new URL(name, scope), { cacheName }));
        if (cached) {
          return cached;
        }
        throw error;
      }
    })(),
  );
});
