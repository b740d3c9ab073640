#!/usr/bin/env node
// The package's command dice-check: checks FILE ("-": standard input) against the table of its
// header's seed, or of SEED for a file without a header (the CSV, or rows alone), and prints the
// verdict. Exits 0 where every roll matches, 1 where any differs, 2 where the file is not a table,
// needs a seed, or cannot be read (with a message on standard error).

import { checkTable } from '../lib/index.js';

const usage = 'usage: dice-check FILE [SEED]';
const [file, seed, ...rest] = process.argv.slice(2);
if (file === undefined || rest.length > 0) {
  console.error(usage);
  process.exitCode = 2;
} else {
  try {
    const result = await checkTable(file === '-' ? process.stdin : file, { seed });
    console.log(result.verdict);
    process.exitCode = result.status;
  } catch (error) {
    const what = error.code === undefined ? error.message : `cannot read ${file}: ${error.message}`;
    console.error(`dice-check: ${what}`);
    process.exitCode = 2;
  }
}
