/// <reference types="node" />
// The table's interface for JavaScript programs (lib/index.js), an ES module. A seed or a number
// of rolls is text, read as the program reads its arguments; a number must be a safe integer
// (anything else is a RangeError); a bigint is read as its digits. The stream's type comes from
// Node's declarations (@types/node), which the reference above brings in also where a project's
// "types" lists none (as TypeScript 6 and later take it to, unless told).

import type { Readable } from 'node:stream';
import type { URL } from 'node:url';

/** A seed or a number of rolls: text read by the program's rule, a safe integer or a bigint. */
export type TableArgument = string | number | bigint;

/**
 * A roll of a table, 0 up to its number of rolls less 1: a safe integer, a bigint, or its text,
 * read as the page reads a roll's index: decimal digits, alone or in groups of three between
 * commas or single spaces, with blanks around them (docs/web-page.md, "A roll's index").
 */
export type RollIndex = number | bigint | string;

/** Which part of a table to give; no other option is taken. */
export interface TableOptions {
  /** A roll of the table: only rows, from the one holding it to the end. */
  from?: RollIndex;
}

/** How the rolls of a table came out. */
export interface RollCounts {
  /** The rolls counted: the table's rounded number of rolls. */
  rolls: number;
  /** How often each pair came, 36, index (first die - 1) * 6 + (second die - 1). */
  pairs: number[];
  /** How often each sum came, 11, index 0 the sum 2. */
  sums: number[];
  /** Pearson's chi-square of the sums against fair dice. */
  chiSquare: number;
  /**
   * Its p-value, with 10 degrees of freedom (upper tail): the chance that fair dice give sums at
   * least this far from their shares, which comes small by chance too (below 0.001 in about one
   * table in 1,000). It holds only from 180 rolls on, where each sum's expected count is 5 or more:
   * with fewer, the chi-square test does not hold, and this number means nothing.
   */
  pValue: number;
}

/** The size in bytes of what rollTable gives: 0 where the count is 0 or less. */
export function rollTableSize(
  seed: TableArgument,
  rollCount: TableArgument,
  options?: TableOptions | null,
): Promise<number>;

/** The table as strings of at most 256 KiB: what `dice SEED ROLLS` prints, or rows from `from`. */
export function rollTable(
  seed: TableArgument,
  rollCount: TableArgument,
  options?: TableOptions | null,
): AsyncGenerator<string, void, undefined>;

/** The same table as a readable byte stream. */
export function rollTableStream(
  seed: TableArgument,
  rollCount: TableArgument,
  options?: TableOptions | null,
): Readable;

/** How the rolls of the whole table came out. It takes no options. */
export function rollCounts(seed: TableArgument, rollCount: TableArgument): Promise<RollCounts>;

/** Where the rolls as numbers start; no other option is taken. */
export interface RollsOptions {
  /** A roll of the table: the rolls from that one to the end. */
  from?: RollIndex;
}

/**
 * The table's rolls as numbers: chunks of two bytes a roll, the first die and then the second,
 * each 1 to 6, in the table's order (its rounded number of rolls), whole rolls in each chunk, at
 * most 131,072 rolls a chunk. Each chunk is a Uint8Array of its own, which later chunks leave as
 * it is.
 */
export function rolls(
  seed: TableArgument,
  rollCount: TableArgument,
  options?: RollsOptions | null,
): AsyncGenerator<Uint8Array, void, undefined>;

/**
 * What checkTable reads: a file's path (a string or a file: URL), a readable stream, or any async
 * iterable of bytes.
 */
export type CheckSource = string | URL | AsyncIterable<Uint8Array | ArrayBufferView | ArrayBuffer>;

/** How a check is asked for; no other option is taken. */
export interface CheckOptions {
  /**
   * The seed, for a source without a header (the CSV, or rows alone): 0 to 2^32 - 1, a safe
   * integer, a bigint or decimal digits alone, read as a roll's `from` is.
   */
  seed?: number | bigint | string | null;
}

/** A pair of dice, 1 to 6 each. */
export interface CheckPair {
  first: number;
  second: number;
}

/** The first roll that differs. */
export interface CheckDifference {
  /** The roll, from 0, and its line, from 1. */
  roll: number;
  line: number;
  /** The pair the source has, and in a CSV the sum it gives (0 elsewhere). */
  file: CheckPair & { sum: number };
  /** The pair the seed gives. */
  table: CheckPair;
}

/** The first fault in the order of the rows. */
export interface CheckFault {
  kind: 'missing' | 'doubled' | 'outOfOrder' | 'pastEnd' | 'countNotMultipleOfTen' | 'labelNotRowStart';
  /** Its line, the roll its label names, the other roll it is named with, and how many faults. */
  line: number;
  roll: number;
  other: number;
  count: number;
}

/** The line that is no part of a table, where the check ended, and why. */
export interface CheckNotARow {
  reason: 'empty' | 'notText' | 'tooLong' | 'noLabel' | 'notPairs' | 'badHeader' | 'notCsv';
  line: number;
}

/** The layout of the source where it is not the program's: none of it changes a roll. */
export interface CheckLayout {
  crlf: boolean;
  lf: boolean;
  blanksRemoved: boolean;
  dialogue: boolean;
  blankLines: boolean;
  noLastLineEnd: boolean;
}

/** What a check found. Rolls are counted from 0, lines from 1. */
export interface TableCheck {
  /** As dice-check exits: 0 every roll matches, 1 any differs, 2 not a table, or a seed needed. */
  status: 0 | 1 | 2;
  /** Every roll matches, in order, and the source holds them all. */
  matches: boolean;
  /** The verdict, in words. */
  verdict: string;
  /** What the source was found to be. */
  kind: 'none' | 'text' | 'csv' | 'rows';
  /** The seed checked against (the header's, or the one given); null where none. */
  seed: number | null;
  /** The source has no header and no seed was given. */
  seedNeeded: boolean;
  /** The table's rounded number of rolls (0 where not known). */
  rolls: number;
  /** The first and last roll the source holds (last below first where it holds none). */
  firstRoll: number;
  lastRoll: number;
  /** The rolls compared, those that differ, and those that matched before the first difference. */
  rollsChecked: number;
  rollsDiffering: number;
  rollsMatchingBefore: number;
  /** The source ends before the table does. */
  cutShort: boolean;
  difference: CheckDifference | null;
  fault: CheckFault | null;
  notARow: CheckNotARow | null;
  layout: CheckLayout;
}

/**
 * Checks a table against its header's seed (or `options.seed`), reading the source a chunk at a
 * time. Rejects where the source cannot be read or an argument is wrong.
 */
export function checkTable(source: CheckSource, options?: CheckOptions | null): Promise<TableCheck>;
