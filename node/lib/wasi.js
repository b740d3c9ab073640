// Loads Node's WASI support without the warning Node prints for it (WASI is marked experimental in
// Node 20 and later): only that one warning is held back, and only while the module loads and the
// WASI object is made; every other warning is printed as Node prints it.

import { readFile } from 'node:fs/promises';

const wasiWarning = /^WASI\b/;

// Calls `make` with process.emitWarning wrapped so that an ExperimentalWarning about WASI is
// dropped; returns what `make` returns.
async function withoutWasiWarning(make) {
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
    return await make();
  } finally {
    process.emitWarning = emitWarning;
  }
}

// A WASI object with `options` (version preview1 added), made without Node's warning.
export function makeWasi(options) {
  return withoutWasiWarning(async () => {
    const { WASI } = await import('node:wasi');
    return new WASI({ version: 'preview1', ...options });
  });
}

// The WebAssembly module in the file at `url`, compiled.
export async function compileModule(url) {
  return WebAssembly.compile(await readFile(url));
}
