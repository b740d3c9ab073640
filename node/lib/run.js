// Runs a WASI command program (a .wasm with a main) in this process: with its arguments, this
// process's standard input, output and error, the environment given (none by default) and no
// files; returns its exit status.

import { compileModule, makeWasi } from './wasi.js';

export async function runWasiProgram(url, args, env = {}) {
  const module = await compileModule(url);
  const wasi = await makeWasi({ args, env, returnOnExit: true });
  const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
  return wasi.start(instance);
}
