// @ts-check
// What each function of the package gives, in two ways that must agree: the list `declared`, which
// tsc checks against the declarations (index.d.ts, through kind.d.ts), and kindOf(), which
// describes in the same words what a function gives at run time (types.test.js compares them).

import { Readable } from 'node:stream';

/** @type {import('./kind.js').Returns} */
export const declared = {
  rollTableSize: { promise: 'number' },
  rollTable: { yields: 'string', returns: 'undefined' },
  rollTableStream: 'Readable',
  rollCounts: {
    promise: { rolls: 'number', pairs: 'number[]', sums: 'number[]', chiSquare: 'number', pValue: 'number' },
  },
  rolls: { yields: 'Uint8Array', returns: 'undefined' },
  checkTable: {
    promise: {
      status: 'number',
      matches: 'boolean',
      verdict: 'string',
      kind: 'string',
      seed: { orNull: 'number' },
      seedNeeded: 'boolean',
      rolls: 'number',
      firstRoll: 'number',
      lastRoll: 'number',
      rollsChecked: 'number',
      rollsDiffering: 'number',
      rollsMatchingBefore: 'number',
      cutShort: 'boolean',
      difference: {
        orNull: {
          roll: 'number',
          line: 'number',
          file: { first: 'number', second: 'number', sum: 'number' },
          table: { first: 'number', second: 'number' },
        },
      },
      fault: { orNull: { kind: 'string', line: 'number', roll: 'number', other: 'number', count: 'number' } },
      notARow: { orNull: { reason: 'string', line: 'number' } },
      layout: {
        crlf: 'boolean',
        lf: 'boolean',
        blanksRemoved: 'boolean',
        dialogue: 'boolean',
        blankLines: 'boolean',
        noLastLineEnd: 'boolean',
      },
    },
  },
};

/**
 * The kind `declared` as a value of kind `actual` takes it: each { orNull: kind } as 'null' where
 * the value is null, and as that kind where it is not.
 * @param {unknown} declared
 * @param {unknown} actual
 * @returns {unknown}
 */
export function narrowed(declared, actual) {
  if (declared === null || typeof declared !== 'object') {
    return declared;
  }
  const kinds = /** @type {Record<string, unknown>} */ (declared);
  if (Object.keys(kinds).length === 1 && 'orNull' in kinds) {
    return actual === 'null' ? 'null' : narrowed(kinds.orNull, actual);
  }
  const values = actual !== null && typeof actual === 'object' ? /** @type {Record<string, unknown>} */ (actual) : {};
  return Object.fromEntries(Object.entries(kinds).map(([key, kind]) => [key, narrowed(kind, values[key])]));
}

/**
 * The kind of `value` at run time, as kind.d.ts words a type: what a promise gives; what an async
 * generator yields (each value alike, or 'mixed') and returns, run to its end; a stream; a
 * Uint8Array itself (not a subclass such as Buffer); an array of numbers; a primitive, or null; a plain
 * object's kinds by key; anything else 'unknown'.
 * @param {unknown} value
 * @returns {Promise<unknown>}
 */
export async function kindOf(value) {
  if (value instanceof Promise) {
    return { promise: await kindOf(await value) };
  }
  if (Object.prototype.toString.call(value) === '[object AsyncGenerator]') {
    const generator = /** @type {AsyncGenerator<unknown, unknown>} */ (value);
    const yielded = new Set();
    let step = await generator.next();
    for (; !step.done; step = await generator.next()) {
      yielded.add(JSON.stringify(await kindOf(step.value)));
    }
    const yields = yielded.size === 1 ? JSON.parse([...yielded][0]) : 'mixed';
    return { yields, returns: await kindOf(step.value) };
  }
  if (value instanceof Readable) {
    return 'Readable';
  }
  if (value instanceof Uint8Array) {
    return Object.getPrototypeOf(value) === Uint8Array.prototype ? 'Uint8Array' : 'unknown';
  }
  if (Array.isArray(value)) {
    return value.every((each) => typeof each === 'number') ? 'number[]' : 'unknown';
  }
  if (['string', 'number', 'bigint', 'boolean', 'undefined'].includes(typeof value)) {
    return typeof value;
  }
  if (value === null) {
    return 'null';
  }
  if (value !== null && Object.getPrototypeOf(value) === Object.prototype) {
    const object = /** @type {Record<string, unknown>} */ (value);
    /** @type {Record<string, unknown>} */
    const kinds = {};
    for (const key of Object.keys(object)) {
      kinds[key] = await kindOf(object[key]);
    }
    return kinds;
  }
  return 'unknown';
}
