// SPDX-License-Identifier: MIT
// Starting the real program's browser back-end and finding Debian's Chromium: shared by the
// end-to-end tests and the page benchmark, so plain JavaScript that Node runs as it is.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

/**
 * How long a test waits for any one thing (the program's address, Chromium, a figure). A wait ends
 * as soon as the thing is there; the bound is for a slow, loaded machine, not for a fast one.
 */
export const WAIT_MS = 30_000;

/** Flags that keep Chromium off the network and quiet in a closed sandbox. */
export const CHROMIUM_FLAGS = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-gpu',
  '--disable-quic',
];

/** Chromium from the CHROMIUM setting, or the first `chromium` on PATH. */
export function findChromium() {
  const candidates = process.env.CHROMIUM
    ? [process.env.CHROMIUM]
    : (process.env.PATH ?? '')
        .split(path.delimiter)
        .flatMap((dir) => [path.join(dir, 'chromium'), path.join(dir, 'chromium-browser')]);
  for (const candidate of candidates) {
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not this one
    }
  }
  throw new Error('No chromium on PATH; set CHROMIUM to its path');
}

/** Starts `LCR_PROGRAM --backend browser --no-open --port 0` and waits for its address. */
export async function startProgram() {
  const program = process.env.LCR_PROGRAM;
  if (!program) throw new Error('LCR_PROGRAM names the lcr-accuracy executable');
  const child = spawn(program, ['--backend', 'browser', '--no-open', '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const printed = [];
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      const saw = printed.length ? `it printed: ${printed.join(' | ')}` : 'it printed nothing';
      reject(new Error(`Waited ${WAIT_MS / 1000} s for the program's address; ${saw}`));
    }, WAIT_MS);
    child.once('error', reject);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`The program ended with ${code} before its address`));
    });
    createInterface({ input: child.stdout }).on('line', (line) => {
      printed.push(line);
      const match = /http:\/\/127\.0\.0\.1:\d+\/\S*/.exec(line);
      if (match) {
        clearTimeout(timer);
        resolve(match[0]);
      }
    });
  });
  return {
    url,
    stop: () =>
      new Promise((resolve, reject) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        const timer = setTimeout(() => {
          child.kill('SIGKILL');
          reject(new Error(`Waited ${WAIT_MS / 1000} s for the program to end on SIGTERM`));
        }, WAIT_MS);
        child.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
        child.kill('SIGTERM');
      }),
  };
}
