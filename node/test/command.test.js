import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, openSync, closeSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { native, nativeOutput, needsNative } from './reference.js';

const command = fileURLToPath(new URL('../bin/dice.js', import.meta.url));

// Runs the command with `args`, `input` on standard input, and `stdout` (a pipe by default).
function dice(args, { input = '', stdout = 'pipe' } = {}) {
  return spawnSync(process.execPath, [command, ...args], {
    input,
    stdio: ['pipe', stdout, 'pipe'],
    encoding: 'latin1',
    maxBuffer: 1 << 26,
  });
}

// The same output, no word on standard error (no warning of Node's either), status 0.
test('prints what the native program prints, with nothing on standard error', { skip: needsNative }, () => {
  const cases = [
    [['1', '25'], ''],
    [['-1', '10'], ''],
    [['12abc', '7xyz', 'extra'], ''],
    [['5', '0'], ''],
    [['5', '2147483648'], ''],
    [['3', '100001'], ''],
    [[], '1\n25\n\n'],
    [[], '7 12\n\n'],
    [[], '1\r\n25\r\n\r\n'],
    [[], '5\n'],
    [[], 'abc\n5\n'],
    [['99'], '2\n10\n\n'],
    [['--help'], '3\n0\n\n'],
  ];
  for (const [args, input] of cases) {
    const run = dice(args, { input });
    const what = `${JSON.stringify(args)} ${JSON.stringify(input)}`;
    assert.equal(run.stdout, nativeOutput(args, input), what);
    assert.equal(run.stderr, '', what);
    assert.equal(run.status, 0, what);
  }
});

// Answers in a file: each run gives back what it read ahead, and the next run reads on from there.
test('gives back what it read ahead from a file', { skip: needsNative }, () => {
  const folder = mkdtempSync(join(tmpdir(), 'dice-'));
  try {
    const answers = join(folder, 'answers.txt');
    writeFileSync(answers, '1\n10\n\n2\n20\n\n');
    const twice = (program) =>
      spawnSync('sh', ['-c', `{ ${program}; ${program}; } < "$0"`, answers], { encoding: 'latin1' });
    const run = twice(`"${process.execPath}" "${command}"`);
    assert.equal(run.stdout, twice(`"${native}"`).stdout);
    assert.match(run.stdout, /RNG Seed = 2\nNumber of rolls = 20\n/);
    assert.equal(run.stderr, '');
  } finally {
    rmSync(folder, { recursive: true });
  }
});

// A write that fails ends the run with the program's message and status 1.
test('reports a write error as the native program does', () => {
  const full = openSync('/dev/full', 'w');
  try {
    const run = dice(['1', '100'], { stdout: full });
    assert.equal(run.stderr, 'dice: write error: No space left on device\n');
    assert.equal(run.status, 1);
  } finally {
    closeSync(full);
  }
});

// Node ignores SIGPIPE, so a reader that goes away is a write error, as on Windows.
test('a reader that goes away is a write error', () => {
  const run = spawnSync(
    'bash',
    ['-c', '"$0" "$1" 1 1000000 2>"$2" | head -c 10 >/dev/null; echo "${PIPESTATUS[0]}"; cat "$2"',
      process.execPath, command, join(tmpdir(), `dice-err-${process.pid}`)],
    { encoding: 'latin1' },
  );
  assert.equal(run.stdout, '1\ndice: write error: Broken pipe\n');
});

// Only the warning about WASI is held back, and only while Node's WASI loads: with two programs
// made at once, process.emitWarning is Node's own again, and a later warning whose text starts
// with "WASI" (from another library) is printed as any other.
test('holds back the WASI warning alone', () => {
  const wasi = new URL('../lib/wasi.js', import.meta.url).href;
  const run = spawnSync(
    process.execPath,
    ['--input-type=module', '-e',
      `const { makeWasi } = await import(${JSON.stringify(wasi)});
       const emitWarning = process.emitWarning;
       await Promise.all([makeWasi({}), makeWasi({}), Promise.resolve().then(() => makeWasi({}))]);
       if (process.emitWarning !== emitWarning) throw new Error('emitWarning not restored');
       process.emitWarning('another warning', 'ExperimentalWarning');
       process.emitWarning('WASI of another library', 'ExperimentalWarning');`],
    { encoding: 'latin1' },
  );
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stderr, /ExperimentalWarning: another warning/);
  assert.match(run.stderr, /ExperimentalWarning: WASI of another library/);
  assert.doesNotMatch(run.stderr, /WASI is an experimental feature/);
});
