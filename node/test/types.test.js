import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const typed = fileURLToPath(new URL('typed/', import.meta.url));
const tsc = spawnSync('tsc', ['--version'], { encoding: 'utf8' });

// The declarations (index.d.ts, found through the package's exports) against a typed use of each
// function (typed/use.ts, with typed/tsconfig.json) and one from CommonJS (typed/use.cts); the
// uses' wrong lines must each be an error, so declarations of `any` fail too.
test('the declarations type a use of every function', {
  skip: tsc.status === 0 ? false : 'no TypeScript compiler (tsc) to check the declarations with',
}, () => {
  const run = spawnSync('tsc', ['--project', typed], { encoding: 'utf8' });
  assert.equal(run.stdout + run.stderr, '');
  assert.equal(run.status, 0);
});
