// Runs a program of the WebAssembly build under Node's WASI, for ctest and for the tests' listing
// (the build's emulator, cmake/wasm32-wasi.cmake), with this process's environment:
//
//   node cmake/wasi_run.mjs PROGRAM.wasm [ARGUMENTS...]

import { pathToFileURL } from 'node:url';
import { runWasiProgram } from '../node/lib/run.js';

const [program, ...args] = process.argv.slice(2);
process.exitCode = await runWasiProgram(pathToFileURL(program), [program, ...args], process.env);
