// SPDX-License-Identifier: MIT
// The WebAssembly core against the native build on seeded calls: every answer (figures, texts,
// binary grids, failures) and every debug and printed line of the model, byte for byte.
//   node exactness.mjs CORE.js REPLAY COUNT SEED...
// REPLAY is the native lcr-core-replay: it prints the seeded calls and answers them natively.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [corePath, replay, count, ...seeds] = process.argv.slice(2);
if (!corePath || !replay || !count || seeds.length === 0) {
  console.error('usage: node exactness.mjs CORE.js REPLAY COUNT SEED...');
  process.exit(2);
}
// The module's own handler would print its whole (one-line) source with an uncaught error.
process.on('uncaughtException', (error) => {
  console.error(`exactness: ${error.message}`);
  process.exit(1);
});
const createLcrCore = createRequire(import.meta.url)(corePath);
const core = await createLcrCore({ wasmBinary: readFileSync(corePath.replace(/\.js$/, '.wasm')) });
core.keepLines(true);

const big = { maxBuffer: 1 << 30, encoding: 'utf8' };
let passed = 0;
let failed = 0;

for (const seed of seeds) {
  const requests = execFileSync(replay, ['requests', count, seed], big);
  // One record a call: its lines, up to and with the "=> status ..." line.
  const native = [''];
  for (const line of execFileSync(replay, [], { ...big, input: requests }).split('\n')) {
    native[native.length - 1] += `${line}\n`;
    if (line.startsWith('=> ')) native.push('');
  }
  const calls = requests.split('\n').filter((line) => line !== '');
  if (native.length - 1 !== calls.length) {
    throw new Error(`the native replay answered ${native.length - 1} of ${calls.length} calls`);
  }
  calls.forEach((line, i) => {
    const tab = line.indexOf('\t');
    const reply = core.answer(line.slice(0, tab), line.slice(tab + 1));
    const body = reply.binary
      ? `binary ${Buffer.from(reply.body).toString('hex')}`
      : `json ${reply.body}`;
    const record = `${reply.lines}=> ${reply.status} ${body}\n`;
    if (record === native[i]) {
      passed += 1;
    } else if (++failed <= 10) {
      // Where they part, with some context: the records can be long.
      let at = 0;
      while (record[at] === native[i][at]) at += 1;
      const from = Math.max(0, at - 80);
      console.log(
        `seed ${seed}, call ${i}: ${line}\n  native: …${native[i].slice(from, at + 80)}\n` +
          `  wasm:   …${record.slice(from, at + 80)}`,
      );
    }
  });
  console.log(`seed ${seed}: ${calls.length} calls compared`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
