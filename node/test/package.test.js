import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

// The package's folder, whose files npm packs (scripts/node_package.sh packs this one).
const folder = fileURLToPath(new URL('..', import.meta.url));
const manifest = JSON.parse(readFileSync(path.join(folder, 'package.json'), 'utf8'));

// The files that npm would pack, as it lists them.
function packed() {
  const run = spawnSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'], {
    cwd: folder,
    encoding: 'utf8',
    env: { ...process.env, NPM_CONFIG_UPDATE_NOTIFIER: 'false', NPM_CONFIG_LOGLEVEL: 'silent' },
  });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout)[0].files.map((file) => file.path);
}

// Every string in an entry of package.json (bin, exports and types may each be a string or an
// object of them).
function strings(value) {
  if (typeof value === 'string') {
    return [value];
  }
  return value && typeof value === 'object' ? Object.values(value).flatMap(strings) : [];
}

// The files of the package that a module or declaration file names, relative to the folder: its
// imports of relative paths, static and dynamic, and the files it reads by a URL made from its
// own (new URL('name', import.meta.url)).
function named(file) {
  const text = readFileSync(path.join(folder, file), 'utf8');
  const patterns = [
    /\bfrom\s+['"](\.{1,2}\/[^'"]+)['"]/g,
    /\bimport\s*\(\s*['"](\.{1,2}\/[^'"]+)['"]\s*\)/g,
    /\bimport\s+['"](\.{1,2}\/[^'"]+)['"]/g,
    /\bnew URL\(\s*['"]([^'"]+)['"]\s*,\s*import\.meta\.url\s*\)/g,
  ];
  return patterns.flatMap((pattern) =>
    [...text.matchAll(pattern)].map(([, name]) => path.posix.normalize(path.posix.join(path.posix.dirname(file), name))),
  );
}

// Every file that the package's entry points (its command, its module and its declarations)
// reach, following what each names.
function reached() {
  const entries = [...strings(manifest.bin), ...strings(manifest.exports), ...strings(manifest.types)];
  const seen = new Set();
  const queue = entries.map((entry) => path.posix.normalize(entry));
  while (queue.length > 0) {
    const file = queue.shift();
    if (seen.has(file)) {
      continue;
    }
    seen.add(file);
    if (/\.(m?js|d\.ts)$/.test(file)) {
      queue.push(...named(file));
    }
  }
  return seen;
}

// The package ships what its command, module and declarations use, with the manifest, README and
// license, and nothing else: nothing a user would find and could not run, such as tests without
// what they need; and every file used is shipped.
test('the package ships the files its entry points reach, and no others', () => {
  const files = packed();
  const expected = new Set([...reached(), 'package.json', 'README.md', 'LICENSE']);
  assert.deepEqual([...files].sort(), [...expected].sort());
});
