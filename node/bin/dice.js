#!/usr/bin/env node
// The package's command, dice-table: runs dice.wasm, the program built for WASI from the same
// sources as the native dice, with this process's arguments, standard input, output and error,
// and exits with its status. It is named for the package, not `dice`, so that it and the native
// program can both be installed into one prefix (~/.local) without either replacing the other.

import { runWasiProgram } from '../lib/run.js';

process.exitCode = await runWasiProgram(new URL('../dice.wasm', import.meta.url), [
  'dice',
  ...process.argv.slice(2),
]);
