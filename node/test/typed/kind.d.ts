// What each function of the package gives, as its declarations say, in words that returns.js
// also describes a value by at run time, so that both can be compared with one list of them.

import type { Readable } from 'node:stream';
import type * as dice from 'dice-table';

// The kind of a value of type T: a promise and what it gives, an async generator and what it
// yields and returns, a stream, a byte array, an array of numbers, a primitive, or an object of
// such kinds by key; a type or null is { orNull: its kind }, null alone 'null'. Any other type
// (any, unknown, a union of two kinds) is 'unknown'.
export type Kind<T> = unknown extends T
  ? 'unknown'
  : [T] extends [null]
    ? 'null'
    : null extends T
      ? { orNull: Kind<Exclude<T, null>> }
      : [T] extends [Promise<infer Value>]
        ? { promise: Kind<Value> }
  : [T] extends [AsyncGenerator<infer Yielded, infer Returned, any>]
    ? { yields: Kind<Yielded>; returns: Kind<Returned> }
    : [T] extends [Readable]
      ? 'Readable'
      : [T] extends [Uint8Array]
        ? 'Uint8Array'
        : [T] extends [number[]]
          ? 'number[]'
          : [T] extends [string]
            ? 'string'
            : [T] extends [boolean]
              ? 'boolean'
              : [T] extends [number]
                ? 'number'
              : [T] extends [bigint]
                ? 'bigint'
                : [T] extends [void]
                  ? 'undefined'
                  : [T] extends [object]
                    ? { [Key in keyof T]-?: Kind<T[Key]> }
                    : 'unknown';

type Package = typeof dice;

// The kind of what each function of the package gives, by the function's name.
export type Returns = { [Name in keyof Package]: Kind<ReturnType<Package[Name]>> };
