// SPDX-License-Identifier: MIT
// The WebAssembly core's calls per second on the calls read from standard input (one
// "op<TAB>arguments" a line), for about SECONDS, as `lcr-core-replay time` does natively.
//   node speed.mjs CORE.js SECONDS < CALLS
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [corePath, seconds] = process.argv.slice(2);
const createLcrCore = createRequire(import.meta.url)(corePath);
// The model's printed lines are dropped, as `lcr-core-replay time` drops them.
const core = await createLcrCore({
  wasmBinary: readFileSync(corePath.replace(/\.js$/, '.wasm')),
  print: () => undefined,
});
const calls = readFileSync(0, 'utf8')
  .split('\n')
  .filter((line) => line !== '')
  .map((line) => [line.slice(0, line.indexOf('\t')), line.slice(line.indexOf('\t') + 1)]);
const start = performance.now();
let done = 0;
let bytes = 0;
do {
  for (const [op, body] of calls) bytes += core.answer(op, body).body.length;
  done += calls.length;
} while (performance.now() - start < Number(seconds) * 1000);
const elapsed = (performance.now() - start) / 1000;
console.log(`${Math.round(done / elapsed)} calls/s (${done} calls, ${bytes} bytes answered)`);
