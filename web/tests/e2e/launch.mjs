// SPDX-License-Identifier: MIT
// Starting the real program's browser back-end and finding Debian's Chromium: shared by the
// end-to-end tests and the page benchmark, so plain JavaScript that Node runs as it is.
import { spawn } from 'node:child_process';
import { accessSync, constants, cpSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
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

/**
 * What the tests run the page on: the static site of LCR_SITE (scripts/site's folder) when set,
 * else the program of LCR_PROGRAM.
 */
export function startServer() {
  return process.env.LCR_SITE ? startSite(process.env.LCR_SITE) : startProgram();
}

/** Runs a child until `match` finds its address in a line it printed; answers {url, stop}. */
async function startChild(command, args, options, stream, match, what) {
  const child = spawn(command, args, options);
  const printed = [];
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      const saw = printed.length ? `it printed: ${printed.join(' | ')}` : 'it printed nothing';
      reject(new Error(`Waited ${WAIT_MS / 1000} s for ${what}'s address; ${saw}`));
    }, WAIT_MS);
    child.once('error', reject);
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} ended with ${code} before its address`));
    });
    createInterface({ input: child[stream] }).on('line', (line) => {
      printed.push(line);
      const address = match(line);
      if (address) {
        clearTimeout(timer);
        resolve(address);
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
          reject(new Error(`Waited ${WAIT_MS / 1000} s for ${what} to end on SIGTERM`));
        }, WAIT_MS);
        child.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
        child.kill('SIGTERM');
      }),
  };
}

/**
 * Copies the static site `dir` into a temporary folder and serves it there with
 * `python3 -m http.server` on a free loopback port; stop() ends the server and removes the copy.
 */
export async function startSite(dir) {
  const root = mkdtempSync(path.join(os.tmpdir(), 'lcr-site-'));
  cpSync(dir, root, { recursive: true });
  const server = await startChild(
    'python3',
    ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
    { cwd: root, stdio: ['ignore', 'pipe', 'ignore'] },
    'stdout',
    (line) => {
      const port = /port (\d+)/.exec(line)?.[1];
      return port ? `http://127.0.0.1:${port}/` : undefined;
    },
    'the static server',
  );
  return {
    url: server.url,
    stop: async () => {
      await server.stop();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

/** Starts `LCR_PROGRAM --backend browser --no-open --port 0` and waits for its address. */
export async function startProgram() {
  const program = process.env.LCR_PROGRAM;
  if (!program) throw new Error('LCR_PROGRAM names the lcr-accuracy executable');
  return startChild(
    program,
    ['--backend', 'browser', '--no-open', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
    'stdout',
    (line) => /http:\/\/127\.0\.0\.1:\d+\/\S*/.exec(line)?.[0],
    'the program',
  );
}
