// Keeps the page working offline once it has been loaded: every file of the page is kept in a
// cache when the service worker is installed, and each request goes to the server first (so that
// a new version is taken as soon as it is served) and to the cache when the server cannot be
// reached. Nothing else is fetched.

const cacheName = 'dice-page-1';
const pageFiles = [
  './',
  'index.html',
  'style.css',
  'app.js',
  'table-worker.js',
  'table-view.js',
  'sum-chart.js',
  'dice-table.js',
  'wasi-imports.js',
  'dice_table.wasm',
];

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(pageFiles))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== cacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(
    (async () => {
      const cache = await caches.open(cacheName);
      try {
        const response = await fetch(request);
        if (response.ok) {
          await cache.put(request, response.clone());
        }
        return response;
      } catch (error) {
        const cached = await cache.match(request, { ignoreSearch: true });
        if (cached) {
          return cached;
        }
        throw error;
      }
    })(),
  );
});
