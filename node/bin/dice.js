#!/usr/bin/env node
// The dice command: runs dice.wasm, the program built for WASI from the same sources as the native
// one, with this process's arguments, standard input, output and error, and exits with its status.

import { runWasiProgram } from '../lib/run.js';

process.exitCode = await runWasiProgram(new URL('../dice.wasm', import.meta.url), [
  'dice',
  ...process.argv.slice(2),
]);
