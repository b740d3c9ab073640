import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as dice from '../lib/index.js';

// The bytes that the seed's and the count's texts may take together: the module's buffer.
const capacity = 262144;

// Every function of the package: whether it gives a promise, which a bad argument rejects (the
// others throw at the call), and the options it takes.
const functions = {
  rollTableSize: { promise: true, options: ['from'] },
  rollTable: { promise: false, options: ['from'] },
  rollTableStream: { promise: false, options: ['from'] },
  rollCounts: { promise: true, options: [] },
  rolls: { promise: false, options: ['from'] },
};

// Every option that some function takes.
const allOptions = [...new Set(Object.values(functions).flatMap(({ options }) => options))];

// The functions that take the option `name`.
function taking(name) {
  return Object.keys(functions).filter((fn) => functions[fn].options.includes(name));
}

// checkTable, which takes a source rather than a seed and a count, has its arguments checked in
// check.test.js.
const checkedElsewhere = ['checkTable'];

test('the functions checked here are the package\'s exports', () => {
  assert.deepEqual(Object.keys(dice).sort(), [...Object.keys(functions), ...checkedElsewhere].sort());
});

// What a call of `fn` with `args` gives, once its table is read: the text of a table (the stream's
// bytes, and the rolls' bytes, as latin1), a size, or counts.
async function outcome(fn, args) {
  const result = dice[fn](...args);
  assert.equal(result instanceof Promise, functions[fn].promise, `${fn} gives a promise or not`);
  if (functions[fn].promise) {
    return result;
  }
  let text = '';
  for await (const part of result) {
    text +=
      typeof part === 'string'
        ? part
        : Buffer.from(part.buffer, part.byteOffset, part.byteLength).toString('latin1');
  }
  return text;
}

// The error that a call of `fn` with `args` (`what`, in messages) fails with: thrown at the call by
// a function that does not give a promise, the promise's rejection for one that does (which must
// not throw).
async function failure(fn, args, what) {
  let result;
  try {
    result = dice[fn](...args);
  } catch (error) {
    assert.ok(!functions[fn].promise, `${fn}(${what}) gives a promise, yet threw: ${error}`);
    return error;
  }
  assert.ok(functions[fn].promise, `${fn}(${what}) did not throw at the call`);
  assert.ok(result instanceof Promise, `${fn}(${what}) gave no promise`);
  return result.then(
    () => assert.fail(`${fn}(${what})'s promise was not rejected`),
    (error) => error,
  );
}

// How `value` reads in a test's name.
function named(value) {
  if (typeof value === 'string') {
    return JSON.stringify(value.length > 20 ? `${value.slice(0, 20)}...` : value);
  }
  if (Array.isArray(value)) {
    return `[${value}]`;
  }
  return typeof value === 'bigint' ? `${value}n` : String(value);
}

// Checks that each call in `cases` ([what, args, type, message]) of every function fails with an
// error of `type` whose message matches `message` (a function of the function's name, or a
// pattern).
async function assertFailures(fns, cases) {
  for (const fn of fns) {
    for (const [what, args, type, message] of cases) {
      const error = await failure(fn, args, what);
      const pattern = typeof message === 'function' ? message(fn) : message;
      assert.ok(error instanceof type, `${fn}(${what}): ${error}`);
      assert.match(error.message, pattern, `${fn}(${what})`);
    }
  }
}

// Neither text nor numbers; a number that is not a safe integer, which would be read from how
// JavaScript writes it (1e-7, 1e21, 2.5); texts that do not fit in the module's 256 KiB buffer
// together.
test('a bad seed or count is refused when each function is called', async () => {
  const cases = [
    [{}, '10', TypeError, /seed must be a string, a number or a bigint/],
    ['1', null, TypeError, /rollCount must be a string, a number or a bigint/],
    [1, 1e-7, RangeError, /rollCount is 1e-7, which is not a safe integer: pass a whole number/],
    [1, 1e21, RangeError, /rollCount is 1e\+21/],
    [1, 2.5, RangeError, /rollCount is 2.5/],
    [1, -2.5, RangeError, /rollCount is -2.5/],
    [1, NaN, RangeError, /rollCount is NaN/],
    [1, Infinity, RangeError, /rollCount is Infinity/],
    [2 ** 53, 1, RangeError, /seed is 9007199254740992/],
    ['1', 'x'.repeat(capacity), RangeError, /take more than 262144 bytes/],
    ['é'.repeat(capacity / 2), '1', RangeError, /take more than 262144 bytes/],
  ];
  await assertFailures(
    Object.keys(functions),
    cases.map(([seed, count, type, message]) => [
      `${named(seed)}, ${named(count)}`,
      [seed, count],
      type,
      message,
    ]),
  );
});

// Undefined or null options, an object without any, or with each of the function's options left
// undefined, are no options: the whole table, and its counts.
test('no options, null and an empty object give the same', async () => {
  for (const fn of Object.keys(functions)) {
    const expected = await outcome(fn, ['1', '25']);
    const unset = functions[fn].options.map((name) => ({ [name]: undefined }));
    for (const options of [undefined, null, {}, ...unset]) {
      const what = `${fn} with ${options && JSON.stringify(Object.keys(options))}`;
      assert.deepEqual(await outcome(fn, ['1', '25', options]), expected, what);
    }
  }
});

// Options that are not an object are refused, the falsy ones too; so is a name that the function
// does not take, also one left undefined, and another function's option.
test('options that are not an object, or that name no option, are a TypeError', async () => {
  const bare = [5, 0, '5', '', true, false, 5n, 0n, Symbol('from'), () => ({}), [], [5]];
  const notAnObject = (fn) => new RegExp(`^the options of ${fn} must be an object, not an? \\w+$`);
  await assertFailures(
    Object.keys(functions),
    bare.map((options) => [named(options), ['1', '25', options], TypeError, notAnObject]),
  );
  for (const fn of Object.keys(functions)) {
    const { options } = functions[fn];
    const others = allOptions.filter((name) => !options.includes(name));
    const unknown = ['to', 'From', 'form', 'toString', ...others];
    const cases = unknown.flatMap((name) => [{ [name]: 3 }, { [name]: undefined }]);
    if (options.length > 0) {
      cases.push({ [options[0]]: 3, to: 4 });
    }
    const message = new RegExp(
      options.length === 0
        ? `^${fn} takes no options, not "`
        : `^${fn} has no option "[^"]*": it takes ${options.join(', ')}$`,
    );
    await assertFailures(
      [fn],
      cases.map((given) => [`{${Object.keys(given)}}`, ['1', '25', given], TypeError, message]),
    );
  }
});

// The rows that the whole table `text` holds from the one that holds roll `from` to the end.
function rowsFrom(text, from) {
  return text.split(/(?<=\n)/).slice(2 + Math.floor(from / 10)).join('');
}

// The rolls that the whole table `text` holds from roll `from` on, as `rolls` gives them: two bytes
// a roll, the dice, as latin1.
function rollsFrom(text, from) {
  const dice = [...text.matchAll(/([1-6])-([1-6])/g)].slice(from);
  return dice.map(([, first, second]) => String.fromCharCode(first, second)).join('');
}

// What `fn` gives from roll `from` of the whole table `text`: the rows, their size, or the rolls.
function givenFrom(fn, text, from) {
  if (fn === 'rolls') {
    return rollsFrom(text, from);
  }
  const rows = rowsFrom(text, from);
  return functions[fn].promise ? rows.length : rows;
}

// `from` as a safe integer, a bigint or decimal digits in text, with white space around them: the
// same rows, and their size, or rolls, from the first roll of the table to its last.
test('from is a roll given as a number, a bigint or its digits', async () => {
  const whole = await outcome('rollTable', ['7', '2005']);
  const cases = [
    [0, 0],
    [-0, 0],
    [0n, 0],
    ['0', 0],
    [15, 15],
    [15n, 15],
    ['15', 15],
    [' 15', 15],
    ['15\n', 15],
    [' \t\n\v\f\r15 \t\n\v\f\r', 15],
    ['0015', 15],
    [`${'0'.repeat(400)}15`, 15],
    ['1,015', 1015],
    [' 1 015\n', 1015],
    ['0,015', 15],
    [2009, 2009],
    [2009n, 2009],
    ['2009', 2009],
  ];
  for (const fn of taking('from')) {
    for (const [from, roll] of cases) {
      const expected = givenFrom(fn, whole, roll);
      const what = `${fn} from ${named(from)}`;
      assert.equal(await outcome(fn, ['7', '2005', { from }]), expected, what);
    }
  }
});

// A table of no rolls (a count of 0 or less, or unreadable) gives nothing from 0, as it gives
// nothing from its start, whichever way 0 is given.
test('a table of no rolls gives nothing from 0', async () => {
  for (const fn of taking('from')) {
    for (const count of ['0', '-3', 'abc', 0]) {
      for (const from of [0, 0n, '0', ' 0\n']) {
        const what = `${fn} of ${named(count)} rolls from ${named(from)}`;
        assert.equal(await outcome(fn, ['1', count, { from }]), functions[fn].promise ? 0 : '', what);
      }
    }
  }
});

// A roll past either end of the table, a number that is not a safe integer, text that is not
// digits alone (a sign, letters after them, other digits and spaces than ASCII's) are RangeErrors;
// a value of another type, null included, a TypeError that names the option.
test('a from that is not a roll of the table is refused', async () => {
  const notARoll = (rolls) =>
    new RegExp(`^from is .*, which is not a roll of the table: it has ${rolls} rolls, from 0$`);
  const pastNone = /^from is .*, which is not a roll of the table: it has no rolls, and gives nothing from 0$/;
  const notDigits =
    /^from is ".*", which is not a roll: its text is decimal digits, alone or in groups of three between commas or single spaces$/;
  const notSafe = /^from is .*, which is not a safe integer$/;
  const wrongType = /^from must be a number, a bigint or a string, not (an? \w+|null)$/;
  const cases = [
    ['7', '2005', 2010, RangeError, notARoll(2010)],
    ['7', '2005', 2010n, RangeError, notARoll(2010)],
    ['7', '2005', '2010', RangeError, notARoll(2010)],
    ['7', '2005', ' 2010 ', RangeError, notARoll(2010)],
    ['7', '2005', 2 ** 32, RangeError, notARoll(2010)],
    ['7', '2005', 2n ** 64n, RangeError, notARoll(2010)],
    ['7', '2005', '99999999999999999999999', RangeError, notARoll(2010)],
    ['7', '2005', '9'.repeat(1000), RangeError, /^from is "9{40}\.\.\.", which is not a roll of /],
    ['7', '2005', -1, RangeError, notARoll(2010)],
    ['7', '2005', -1n, RangeError, notARoll(2010)],
    ['7', '2005', -(2n ** 64n), RangeError, notARoll(2010)],
    ['1', '25', 30, RangeError, notARoll(30)],
    ['1', '25', '30', RangeError, notARoll(30)],
    ['1', '25', -1, RangeError, notARoll(30)],
    ['1', '0', 1, RangeError, pastNone],
    ['1', '0', '1', RangeError, pastNone],
    ['1', '-3', -1, RangeError, pastNone],
    ['1', 'abc', 30, RangeError, pastNone],
    ['9', '2147483647', 2147483640, RangeError, notARoll(2147483640)],
    ['9', '2147483647', '2147483640', RangeError, notARoll(2147483640)],
    ['1', '25', 2.5, RangeError, notSafe],
    ['1', '25', NaN, RangeError, notSafe],
    ['1', '25', Infinity, RangeError, notSafe],
    ['1', '25', -Infinity, RangeError, notSafe],
    ['1', '25', 2 ** 53, RangeError, notSafe],
    ['1', '25', '-1', RangeError, notDigits],
    ['1', '25', '-0', RangeError, notDigits],
    ['1', '25', '+5', RangeError, notDigits],
    ['1', '25', '5x', RangeError, notDigits],
    ['1', '25', '0x5', RangeError, notDigits],
    ['1', '25', '1e1', RangeError, notDigits],
    ['1', '25', '5.0', RangeError, notDigits],
    ['1', '25', '5 5', RangeError, notDigits],
    ['1', '25', '1,0', RangeError, notDigits],
    ['1', '25', '0,010 000', RangeError, notDigits],
    ['1', '25', ',5', RangeError, notDigits],
    ['1', '25', '5\0', RangeError, notDigits],
    ['1', '25', '', RangeError, notDigits],
    ['1', '25', ' \t\n', RangeError, notDigits],
    ['1', '25', '\u00a05', RangeError, notDigits],
    ['1', '25', '\uff15', RangeError, notDigits],
    ['1', '25', '\u0665', RangeError, notDigits],
    ['1', '25', null, TypeError, wrongType],
    ['1', '25', true, TypeError, wrongType],
    ['1', '25', {}, TypeError, wrongType],
    ['1', '25', [5], TypeError, wrongType],
    ['1', '25', new Number(5), TypeError, wrongType],
    ['1', '25', new String('5'), TypeError, wrongType],
    ['1', '25', Symbol('5'), TypeError, wrongType],
    ['1', '25', () => 5, TypeError, wrongType],
  ];
  await assertFailures(
    taking('from'),
    cases.map(([seed, count, from, type, message]) => [
      `${seed}, ${count}, from ${named(from)}`,
      [seed, count, { from }],
      type,
      message,
    ]),
  );
});
