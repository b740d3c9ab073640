// Loads Node's WASI support without the warning Node prints for it (WASI is marked experimental in
// Node 20 and later, which warns when node:wasi is first loaded): only that one warning is held
// back, and only during the synchronous load, in which no other code runs; every other warning is
// printed as Node prints it.

import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const wasiWarning = /^WASI\b/;

let WASI;

// Node's WASI class, loaded with process.emitWarning wrapped so that an ExperimentalWarning about
// WASI is dropped; the wrapper is taken off before this returns.
function wasiClass() {
  if (WASI) {
    return WASI;
  }
  const emitWarning = process.emitWarning;
  process.emitWarning = function (warning, ...rest) {
    const type = typeof rest[0] === 'string' ? rest[0] : rest[0]?.type;
    const text = typeof warning === 'string' ? warning : warning?.message;
    if (type === 'ExperimentalWarning' && wasiWarning.test(String(text))) {
      return;
    }
    return Reflect.apply(emitWarning, process, [warning, ...rest]);
  };
  try {
    ({ WASI } = require('node:wasi'));
  } finally {
    process.emitWarning = emitWarning;
  }
  return WASI;
}

// A WASI object with `options` (version preview1 added), made without Node's warning.
export function makeWasi(options) {
  const Wasi = wasiClass();
  return new Wasi({ version: 'preview1', ...options });
}

// The WebAssembly module in the file at `url`, compiled.
export async function compileModule(url) {
  return WebAssembly.compile(await readFile(url));
}
