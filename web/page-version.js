// The version of the page that this tab runs, kept whole for as long as the tab is open.
//
// scripts/web_page.sh puts every file of the page but index.html, sw.js and the license in a folder
// named for its version, so this module's address names the version, and so does every address
// that the page loads relative to it. This module:
// - holds, for the tab's life, a shared Web Lock named for the version, which keeps the service
//   worker (sw.js) from deleting that version's cache while the tab is open, so the tab's workers
//   and modules keep coming from its own version after a new one is installed;
// - registers the service worker (with the version as its query, so that a new version is a new
//   worker's address) and asks it to delete the caches of versions that no tab runs any more: now,
//   and again each time that the last tab of a version whose cache is still there goes (its lock
//   is free then), so that the files of a version go once none of its tabs is open;
// - starts the page's workers, and where one fails to start or reports an error, looks whether the
//   server still has this version's files: where it no longer does (a new version replaced them,
//   and there is no service worker to keep them, as on a first visit or in a browser without one),
//   it shows the note that a new version is there, whose button loads it (index.html). Nothing of
//   the new version runs in this tab before that.

const folder = new URL('.', import.meta.url).pathname.split('/').at(-2);

// The version (16 hex digits), or null for a page that scripts/web_page.sh did not assemble.
export const pageVersion = /^[0-9a-f]{16}$/.test(folder) ? folder : null;

const workerUrl = new URL('table-worker.js', import.meta.url);

const lockPrefix = 'dice-page-version-'; // as sw.js names them
const cachePrefix = 'dice-page-';

if (pageVersion && navigator.locks) {
  navigator.locks.request(lockPrefix + pageVersion, { mode: 'shared' }, () => new Promise(() => {})).catch(() => {});
}

function removeOldVersions() {
  return navigator.serviceWorker.ready
    .then((registration) => registration.active?.postMessage({ type: 'remove-old-versions' }))
    .catch(() => {});
}

if (pageVersion && 'serviceWorker' in navigator) {
  navigator.serviceWorker.register(new URL(`../sw.js?v=${pageVersion}`, import.meta.url)).catch(() => {});
  removeOldVersions();
  if (navigator.locks && globalThis.caches) {
    // Each other version's lock is asked for: granted once no tab of that version is open. The
    // service worker is asked only once this tab has let it go again: it keeps the caches of the
    // versions whose lock it finds held, this tab's request included.
    caches
      .keys()
      .then((names) => {
        for (const name of names) {
          const version = name.slice(cachePrefix.length);
          if (name.startsWith(cachePrefix) && version !== pageVersion) {
            navigator.locks
              .request(lockPrefix + version, () => {})
              .then(removeOldVersions)
              .catch(() => {});
          }
        }
      })
      .catch(() => {});
  }
}

let looking = null;

// Shows the note that a new version is on the server where this version's worker is gone from it.
function lookForNewVersion() {
  looking ??= fetch(workerUrl, { cache: 'no-store' })
    .then((answer) => {
      if (answer.status === 404 || answer.status === 410) {
        document.getElementById('new-version').hidden = false;
      }
    })
    .catch(() => {}) // the server cannot be reached: nothing is known
    .finally(() => {
      looking = null;
    });
}

// A new worker of the page (table-worker.js), of this tab's version.
export function startTableWorker() {
  const worker = new Worker(workerUrl, { type: 'module' });
  worker.addEventListener('error', lookForNewVersion);
  worker.addEventListener('message', ({ data }) => {
    if (data?.type === 'error') {
      lookForNewVersion();
    }
  });
  return worker;
}
