#!/usr/bin/env node
// The dice command: runs dice.wasm, the program built for WASI from the same sources as the native
// one, with this process's arguments, standard input, output and error, and exits with its status.

import { compileModule, makeWasi } from '../lib/wasi.js';

const module = await compileModule(new URL('../dice.wasm', import.meta.url));
const wasi = await makeWasi({
  args: ['dice', ...process.argv.slice(2)],
  env: {},
  returnOnExit: true,
});
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
