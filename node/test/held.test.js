import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

// What the iterators and streams hold: the thread's one instance is made when the package is
// imported (its arguments are checked there), and serves every iteration, a slot each, taken when
// the first part or chunk is asked for and freed when the iteration ends, however it ends; an
// iteration past the slots makes an instance of its own, let go at its end. Counted in a child process
// that wraps WebAssembly.instantiate, keeping a weak reference to each instance it makes, and that
// may collect garbage (--expose-gc) to see which instances are still held.
const script = `
const instances = [];
const instantiate = WebAssembly.instantiate;
WebAssembly.instantiate = async (...args) => {
  const made = await instantiate(...args);
  instances.push(new WeakRef(made.instance ?? made));
  return made;
};
const dice = await import(process.argv[1]);
const before = instances.length;
// Each way to take a table, for a number of rolls.
const makers = [
  ['rollTable', (count) => dice.rollTable('1', count)],
  ['rollTable from a roll', (count) => dice.rollTable('1', count, { from: 20 })],
  ['rolls', (count) => dice.rolls('1', count)],
  ['rollTableStream', (count) => dice.rollTableStream('1', count)],
];
// Made and never iterated, and kept: 2,000 of each.
const kept = makers.flatMap(([, make]) => Array.from({ length: 2000 }, () => make('1000000')));
await new Promise((resolve) => setTimeout(resolve, 20));
const unread = instances.length - before;
// Each way to end an iteration, with the number of rolls to take: after the first value,
// return() (destroy() for a stream), or a for await left early, of a table of many parts; or
// read to the end of a short one. The iterators and streams are kept, so that only what they let
// go can be collected.
const ends = [
  ['return() after the first value', '1000000', async (made) => {
    if (made.next) {
      await made.next();
      await made.return();
    } else {
      await new Promise((resolve) => made.once('data', resolve));
      made.destroy();
    }
  }],
  ['a for await left early', '1000000', async (made) => {
    for await (const part of made) break;
  }],
  ['read to its end', '300', async (made) => {
    for await (const part of made);
  }],
];
const ended = [];
for (const [way, count, end] of ends) {
  for (const [name, make] of makers) {
    const made = make(count);
    const start = instances.length;
    await end(made);
    kept.push(made);
    ended.push({ what: name + ', ' + way, made: instances.length - start });
  }
}
// More iterations open at once than slots, each after its first value: the last make instances
// of their own, which are let go at their end.
const start = instances.length;
const many = Array.from({ length: 20 }, () => dice.rollTable('1', '1000000'));
for (const made of many) await made.next();
const past = instances.length - start;
for (const made of many) await made.return();
kept.push(...many);
await new Promise((resolve) => setTimeout(resolve, 20));
globalThis.gc();
await new Promise((resolve) => setTimeout(resolve, 20));
const held = instances.slice(before).filter((instance) => instance.deref() !== undefined).length;
console.log(JSON.stringify({ before, unread, kept: kept.length, ended, past, held }));
`;

test('an iterator holds an instance only from its first value to its end', () => {
  const run = spawnSync(
    process.execPath,
    ['--expose-gc', '--input-type=module', '-e', script, new URL('../lib/index.js', import.meta.url).href],
    { encoding: 'utf8' },
  );
  assert.equal(run.stderr, '');
  assert.equal(run.status, 0);
  const seen = JSON.parse(run.stdout);
  assert.equal(seen.before, 1, 'instances made by importing the package');
  assert.equal(seen.kept, 8000 + 12 + 20);
  assert.equal(seen.unread, 0, 'instances made for iterators that were never iterated');
  assert.equal(seen.ended.length, 12);
  for (const { what, made } of seen.ended) {
    assert.equal(made, 0, `instances made for ${what}, with slots free`);
  }
  assert.equal(seen.past, 20 - 16, 'instances made for 20 iterations at once');
  assert.equal(seen.held, 0, 'instances still held once every iteration ended');
});
