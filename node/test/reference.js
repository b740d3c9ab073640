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

// The last `lines` lines that the native program prints with `args`, and its rounded number of
// rolls (from its header): a far part of a long table without holding all of it.
export function nativeTail(args, lines) {
  const run = spawnSync('sh', ['-c', '"$0" "$@" | tail -n "$LINES"', native, ...args], {
    env: { ...process.env, LINES: String(lines) },
    encoding: 'latin1',
    maxBuffer: 1 << 26,
  });
  if (run.status !== 0) {
    throw new Error(`${native} ${args.join(' ')} | tail ended with ${run.status}`);
  }
  return run.stdout;
}

// The rounded number of rolls in the native program's header for `args`.
export function nativeRollCount(args) {
  const run = spawnSync('sh', ['-c', '"$0" "$@" | head -n 2', native, ...args], { encoding: 'latin1' });
  return Number(/Number of rolls = (\d+)/.exec(run.stdout)?.[1] ?? 0);
}

// The native program's table for `args` as CSV, read from its text: the first line, then a line
// per roll (its index, the dice, their sum), CR LF after each.
export function nativeCsv(args) {
  let csv = 'roll,first,second,sum\r\n';
  for (const row of nativeOutput(args).split('\n').slice(2, -1)) {
    const [label, ...pairs] = row.trim().split(/:? +/);
    pairs.forEach((pair, i) => {
      const [first, second] = pair.split('-').map(Number);
      csv += `${Number(label) + i},${first},${second},${first + second}\r\n`;
    });
  }
  return csv;
}
