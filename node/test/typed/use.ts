// A small typed use of every function of the package, imported by its name: it type-checks with
// the package's declarations, and each wrong use marked below is an error there.

import { checkTable, rollCounts, rollTable, rollTableSize, rollTableStream, rolls } from 'dice-table';
import { URL } from 'node:url';
import type { CheckLayout, CheckOptions, CheckSource, RollCounts, RollIndex, RollsOptions, TableArgument, TableCheck,
  TableOptions } from 'dice-table';

const seed: TableArgument = 7n;
const size: number = await rollTableSize('1', 25);
for await (const part of rollTable(seed, '200000', { from: 10 })) {
  const text: string = part;
  console.log(text.length, size);
}
const indices: RollIndex[] = [10, 10n, ' 10\n'];
for (const from of indices) {
  const options: TableOptions = { from };
  console.log(await rollTableSize(seed, 25, options), rollTable(seed, 25, options));
}
rollTableStream(1, 25, null).pipe(process.stdout);
rollTableStream(1, 25, { from: undefined }).pipe(process.stdout);
const start: RollsOptions = { from: '5' };
for await (const chunk of rolls(seed, 25n, start)) {
  const dice: Uint8Array = chunk;
  console.log(dice[0], rolls(1, '25', null), rolls(1, 25, { from: 3n }));
}
const counts: RollCounts = await rollCounts('1', '25');
const shares: number[] = [...counts.pairs, ...counts.sums, counts.chiSquare, counts.pValue, counts.rolls];
console.log(shares);

// @ts-expect-error: a seed is text or a number
await rollTableSize({}, 25);
// @ts-expect-error: from is a roll's index: a number, a bigint or its text
rollTable('1', 25, { from: true });
// @ts-expect-error: nor null
rollTableSize('1', 25, { from: null });
// @ts-expect-error: options are an object, not a bare roll
rollTable('1', 25, 3);
// @ts-expect-error: rollCounts takes no options
await rollCounts('1', 25, { from: 3 });
// @ts-expect-error: the table's parts are strings
for await (const part of rollTable('1', 25)) part.toFixed();
// @ts-expect-error: counts are numbers
const wrong: string = (await rollCounts(1, 2)).chiSquare;
// @ts-expect-error: there is no such option
rollTableStream(1, 2, { to: 3 });
// @ts-expect-error: the rolls' chunks are bytes, not text
for await (const chunk of rolls('1', 25)) chunk.toUpperCase();
// @ts-expect-error: the rolls take from alone
rolls('1', 25, { from: 3, to: 4 });
// @ts-expect-error: nor a from of another type
rolls('1', 25, { from: true });

const checked: TableCheck = await checkTable('table.txt');
const verdict: string = checked.verdict;
const status: 0 | 1 | 2 = checked.status;
const differing: number | undefined = checked.difference?.file.first;
const found: CheckLayout = checked.layout;
console.log(verdict, status, differing, found.crlf, checked.fault?.kind, checked.notARow?.reason);
const sources: CheckSource[] = [new URL('file:///table.txt'), rollTableStream(1, 25), rolls(1, 25)];
const withSeed: CheckOptions = { seed: 7n };
for (const source of sources) console.log(await checkTable(source, withSeed), checkTable(source, { seed: '7' }));
// @ts-expect-error: a source is a path, a stream or an iterable of bytes
await checkTable(42);
// @ts-expect-error: the seed is a number, a bigint or its text
await checkTable('table.txt', { seed: true });
// @ts-expect-error: checkTable takes the seed alone
await checkTable('table.txt', { seed: 7, from: 3 });
// @ts-expect-error: matches is a boolean
const wrongMatch: number = checked.matches;
// @ts-expect-error: the difference may be null
console.log(checked.difference.roll);
