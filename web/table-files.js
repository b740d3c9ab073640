// The table files that downloads are made from, in the site's private file system (folder
// "tables", written by table-worker.js). A file is kept only while a tab offers it:
// - each tab holds a Web Lock named for it as long as it is open, and names its files after it,
//   so a file whose tab's lock is free belongs to a tab that was closed, left or crashed, and any
//   tab of the page removes it; a file whose tab is open is never removed by another tab;
// - a tab removes its own files when it is left, and a file it no longer offers at once.
// Nothing here throws: a browser without the private file system just has no files.

export const tablesFolder = 'tables';
const lockPrefix = 'dice-tab-';

const tabId = globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random().toString(36).slice(2)}`;
let fileCount = 0;

// Resolves once this tab holds its lock (for as long as it is open), or at once where there are
// no Web Locks.
const tabLock = new Promise((resolve) => {
  if (!navigator.locks) {
    resolve();
    return;
  }
  navigator.locks
    .request(lockPrefix + tabId, () => {
      resolve();
      return new Promise(() => {}); // held until the tab goes
    })
    .catch(() => resolve());
});

function tabOf(fileName) {
  const end = fileName.indexOf('.');
  return end < 0 ? '' : fileName.slice(0, end);
}

export async function tablesDirectory() {
  const root = await navigator.storage.getDirectory();
  return root.getDirectoryHandle(tablesFolder, { create: true });
}

// A new name for a file of this tab's that holds the table `name`; resolves once this tab holds
// its lock, so that no other tab takes the file for a closed tab's.
export async function newTableFile(name) {
  await tabLock;
  fileCount++;
  return `${tabId}.${fileCount}.${name}`;
}

// Removes the file `fileName`; tries again for a while where a worker that was just ended still
// holds it open.
export async function removeTable(fileName) {
  try {
    const folder = await tablesDirectory();
    for (let attempt = 0; attempt < 50; attempt++) {
      try {
        await folder.removeEntry(fileName);
        return;
      } catch (error) {
        if (error.name === 'NotFoundError') {
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  } catch {
    // No private file system: there is nothing to remove.
  }
}

async function tabsOpen() {
  if (!navigator.locks) {
    return null;
  }
  const { held = [] } = await navigator.locks.query();
  const tabs = held.filter((lock) => lock.name.startsWith(lockPrefix));
  return new Set(tabs.map((lock) => lock.name.slice(lockPrefix.length)));
}

async function tableNames() {
  const folder = await tablesDirectory();
  const names = [];
  for await (const name of folder.keys()) {
    names.push(name);
  }
  return names;
}

const watched = new Set(); // the other open tabs whose files this one removes once they go

// Waits for the open tab `tab` to go (its lock to be free), then removes its files.
function removeOnceGone(tab) {
  if (watched.has(tab)) {
    return;
  }
  watched.add(tab);
  navigator.locks
    .request(lockPrefix + tab, async () => {
      const names = await tableNames();
      await Promise.all(names.filter((name) => tabOf(name) === tab).map((name) => removeTable(name)));
    })
    .catch(() => {})
    .finally(() => watched.delete(tab));
}

// Removes the files of this tab but `keep` (a file name, or null for none), and those of tabs that
// are no longer open; those of open tabs go once their tab does. Resolves to nothing; failures
// leave the files for a later call.
export async function removeTables(keep = null) {
  try {
    const [names, open] = await Promise.all([tableNames(), tabsOpen()]);
    const removals = [];
    for (const name of names) {
      const tab = tabOf(name);
      if (tab === tabId) {
        if (name !== keep) {
          removals.push(removeTable(name));
        }
      } else if (open === null) {
        // Without Web Locks no tab can tell another's files from a closed tab's: all stay.
      } else if (open.has(tab)) {
        removeOnceGone(tab);
      } else {
        removals.push(removeTable(name));
      }
    }
    await Promise.all(removals);
  } catch {
    // No private file system, or it refused: nothing to remove now.
  }
}

// The bytes that the page's table files take, those of this tab and those of other open tabs:
// {own, others}; zero where there is no private file system.
export async function tablesSize() {
  const size = { own: 0, others: 0 };
  try {
    const folder = await tablesDirectory();
    for await (const [name, handle] of folder.entries()) {
      const bytes = await handle
        .getFile()
        .then((file) => file.size)
        .catch(() => 0);
      size[tabOf(name) === tabId ? 'own' : 'others'] += bytes;
    }
  } catch {
    // Nothing stored.
  }
  return size;
}

// What to tell the user when the browser refuses the private file system (`error`, or its name
// and message as a worker reports them), or null where that is not why the job failed.
export function storageRefusal({ name, message }) {
  if (name === 'SecurityError' || /GetDirectory|getDirectory/.test(message ?? '')) {
    return (
      'this browser does not let the page store the file it makes (a private window, or site data ' +
      'turned off, does that). Open the page in a normal window, or allow this site to store data, ' +
      'and download again; the rows shown can still be copied.'
    );
  }
  if (name === 'QuotaExceededError') {
    return "the site's storage or the disk is full: free some space and download again.";
  }
  return null;
}
