// The table files that downloads are made from, in the origin's private file system (folder
// "tables", written by table-worker.js). A file is kept only while a tab offers it:
// - each tab holds a Web Lock named for it as long as it is open, and names its files after it,
//   so a file whose tab's lock is free belongs to a tab that was closed, left or crashed, and any
//   tab of the page removes it; a file whose tab is open is never removed by another tab;
// - a tab removes its own files when it is left, and a file it no longer offers at once.
// What the page reports as kept, and what it removes, is every file in the origin's private file
// system, in any folder (a page of another version may have written elsewhere), but those of its
// other open tabs; folders left empty go too, but the tables folder. Nothing here throws: a
// browser without the private file system just has no files.

import { fileLockPrefix, tablesFolder } from './table-folder.js';

export { tablesFolder };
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

// Removes the file `name` from the folder `folder` (a handle) once no worker has it open (its lock
// is free: a worker that was ended releases it only once it is gone); tries again for a while
// where the browser has not yet closed what the worker left open.
async function removeFile(folder, name) {
  const remove = async () => {
    for (let attempt = 0; attempt < 50; attempt++) {
      try {
        await folder.removeEntry(name);
        return;
      } catch (error) {
        if (error.name === 'NotFoundError') {
          return;
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  };
  await (navigator.locks ? navigator.locks.request(fileLockPrefix + name, remove) : remove());
}

// Removes the table file `fileName`.
export async function removeTable(fileName) {
  try {
    await removeFile(await tablesDirectory(), fileName);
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

// Every file in the origin's private file system, in any folder: {folder, name, handle}, `folder`
// the handle of the folder that holds it.
async function allFiles() {
  const files = [];
  const walk = async (folder) => {
    for await (const [name, handle] of folder.entries()) {
      if (handle.kind === 'directory') {
        await walk(handle);
      } else {
        files.push({ folder, name, handle });
      }
    }
  };
  await walk(await navigator.storage.getDirectory());
  return files;
}

// Removes the folders that are left empty, but the tables folder, which a worker may be about to
// write in.
async function removeEmptyFolders() {
  const root = await navigator.storage.getDirectory();
  // Whether `folder` is empty once its empty folders are removed.
  const prune = async (folder) => {
    const entries = [];
    for await (const entry of folder.entries()) {
      entries.push(entry);
    }
    let empty = true;
    for (const [name, handle] of entries) {
      const removable = handle.kind === 'directory' && (await prune(handle)) && !(folder === root && name === tablesFolder);
      if (!removable || !(await folder.removeEntry(name).then(() => true, () => false))) {
        empty = false;
      }
    }
    return empty;
  };
  await prune(root);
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
      const files = await allFiles();
      await Promise.all(files.filter(({ name }) => tabOf(name) === tab).map(({ folder, name }) => removeFile(folder, name)));
      await removeEmptyFolders();
    })
    .catch(() => {})
    .finally(() => watched.delete(tab));
}

// Removes the files of this tab but `keep` (a file name, or null for none), and every other file
// but those of tabs that are still open, which go once their tab does. Resolves to nothing;
// failures leave the files for a later call.
export async function removeTables(keep = null) {
  try {
    const [files, open] = await Promise.all([allFiles(), tabsOpen()]);
    const removals = [];
    for (const { folder, name } of files) {
      const tab = tabOf(name);
      if (tab === tabId) {
        if (name !== keep) {
          removals.push(removeFile(folder, name));
        }
      } else if (open === null) {
        // Without Web Locks no tab can tell another's files from a closed tab's: all stay.
      } else if (open.has(tab)) {
        removeOnceGone(tab);
      } else {
        removals.push(removeFile(folder, name));
      }
    }
    await Promise.all(removals);
    await removeEmptyFolders();
  } catch {
    // No private file system, or it refused: nothing to remove now.
  }
}

// The bytes that the files in the origin's private file system take, those of this tab and the
// others (those of other open tabs, and any not yet removed): {own, others}, but the file
// `leftOut` (a name, or null), which a worker is writing; zero where there is no private file
// system.
export async function tablesSize(leftOut = null) {
  const size = { own: 0, others: 0 };
  try {
    for (const { name, handle } of await allFiles()) {
      if (name === leftOut) {
        continue;
      }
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
