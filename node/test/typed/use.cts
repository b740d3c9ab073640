// The package from a CommonJS file: an ES module, which it imports and cannot require.

// @ts-expect-error: require cannot load an ES module that waits at its top level
import { rollTable } from 'dice-table';

export async function firstPart(): Promise<string | void> {
  const dice = await import('dice-table');
  const parts = dice.rollTable('1', 25, { from: '10' });
  return (await parts.next()).value;
}
console.log(rollTable);
