// What the page (table-files.js) and its worker (table-worker.js) name alike, in a module of its own
// without side effects, so that the worker takes these names without the tab's locks:
// - the one folder of the origin's private file system that the page's table files are in;
// - the Web Lock that a worker holds while it has a table file open, so that the page removes a
//   file once no worker can write to it any more (a worker that was ended releases its locks only
//   once it is gone).

export const tablesFolder = 'tables';
export const fileLockPrefix = 'dice-file-';
