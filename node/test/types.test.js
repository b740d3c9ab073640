import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { Readable } from 'node:stream';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import * as dice from '../lib/index.js';
import { declared, kindOf, narrowed } from './typed/returns.js';

const typed = fileURLToPath(new URL('typed/', import.meta.url));

// The compilers that check the declarations: Debian's tsc, with the little of Node's declarations
// that the uses need (typed/types/node); and the current TypeScript with Node 20's declarations,
// from npm, in the folder that DICE_TYPESCRIPT names (node/typescript, installed there by
// scripts/wasm_check.sh with npm ci).
const npmFolder = process.env.DICE_TYPESCRIPT;
const compilers = [
  { name: "Debian's tsc", tsc: 'tsc', typeRoots: null },
  {
    name: 'the current TypeScript, with @types/node@20',
    tsc: npmFolder && path.join(npmFolder, 'node_modules', '.bin', 'tsc'),
    typeRoots: npmFolder && path.join(npmFolder, 'node_modules', '@types'),
  },
];

function version(tsc) {
  return tsc ? spawnSync(tsc, ['--version'], { encoding: 'utf8' }) : { status: null };
}

// The declarations (index.d.ts, found through the package's exports) against a typed use of each
// function (typed/use.ts, with typed/tsconfig.json), one from CommonJS (typed/use.cts), and the
// kinds of what each function gives (typed/returns.js, as kind.d.ts reads the declarations). The
// uses' wrong lines must each be an error, so declarations of `any` fail too. With Node's own
// declarations, "types" lists none, as TypeScript 6 and later take it to.
for (const { name, tsc, typeRoots } of compilers) {
  const found = version(tsc);
  test(`the declarations type a use of every function and what it gives, with ${name}`, {
    skip: found.status === 0 ? false : `no ${name} to check the declarations with`,
  }, () => {
    let project = typed;
    const folder = typeRoots && mkdtempSync(path.join(tmpdir(), 'dice-types-'));
    try {
      if (folder) {
        project = path.join(folder, 'tsconfig.json');
        const config = { extends: path.join(typed, 'tsconfig.json'), compilerOptions: { typeRoots: [typeRoots] } };
        writeFileSync(project, JSON.stringify(config));
      }
      const run = spawnSync(tsc, ['--project', project], { encoding: 'utf8' });
      assert.equal(run.stdout + run.stderr, '', found.stdout);
      assert.equal(run.status, 0);
    } finally {
      if (folder) {
        rmSync(folder, { recursive: true });
      }
    }
  });
}

// What each function gives at run time is what its declaration says (the list in typed/returns.js
// that tsc checks above), for a table, from a roll of it, and for a table of one row; and for a
// check, of a table that matches, one that differs and bytes that are no table, so that each part
// of the result that may be null is met as null and as a value: the functions are the exports
// that are declared, no more.
test('each function gives what its declaration says', async () => {
  assert.deepEqual(Object.keys(dice).sort(), Object.keys(declared).sort());
  const calls = [
    ['7', '2005'],
    ['7', '2005', { from: 1999 }],
    ['1', '3'],
  ];
  // A table's text, and its lines changed by `change`, as one chunk.
  const table = (await dice.rollTableStream('7', '2005').toArray()).join('');
  const changed = (change) => {
    const lines = table.split('\n');
    change(lines);
    return Readable.from([Buffer.from(lines.join('\n'))]);
  };
  const callsOf = {
    rollCounts: () => calls.map((call) => call.slice(0, 2)),
    checkTable: () => [
      [dice.rollTableStream('7', '2005')],
      [changed((lines) => lines.splice(10, 1))],
      [changed((lines) => (lines[10] = lines[10].replace(/([1-6])-/, (pair, die) => `${(die % 6) + 1}-`)))],
      [changed((lines) => lines.splice(0, 2)), { seed: 7 }],
      [Readable.from([Buffer.from([0, 1, 2, 3])])],
    ],
  };
  const seen = new Set();
  for (const [name, kind] of Object.entries(declared)) {
    for (const args of callsOf[name]?.() ?? calls) {
      const what = `${name}(${args.map((arg) => JSON.stringify(arg)).join(', ')})`;
      const actual = await kindOf(dice[name](...args));
      assert.deepEqual(actual, narrowed(kind, actual), what);
      seen.add(JSON.stringify(actual));
    }
  }
  // Every part that may be null was met both ways.
  for (const part of ['difference', 'fault', 'notARow', 'seed']) {
    const kinds = [...seen].map((each) => JSON.parse(each).promise?.[part]).filter((each) => each !== undefined);
    assert.ok(kinds.includes('null') && kinds.some((each) => each !== 'null'), `${part}: null and not`);
  }
});
