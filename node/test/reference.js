// What the tests compare with: the native program named by DICE_NATIVE (scripts/wasm_check.sh sets
// it), which prints what this package must print.

import { spawnSync } from 'node:child_process';

export const native = process.env.DICE_NATIVE;

// Why a test that needs the native program does not run.
export const needsNative = native ? false : 'DICE_NATIVE names no native program to compare with';

// What the native program prints to standard output with `args` and `input` on standard input.
export function nativeOutput(args, input = '') {
  const run = spawnSync(native, args, { input, encoding: 'latin1', maxBuffer: 1 << 26 });
  if (run.status !== 0) {
    throw new Error(`${native} ${args.join(' ')} ended with ${run.status}`);
  }
  return run.stdout;
}
