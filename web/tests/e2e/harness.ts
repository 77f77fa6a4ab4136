// SPDX-License-Identifier: MIT
// Starts the real program's browser back-end and Debian's Chromium for the end-to-end tests.
import { type ChildProcess, spawn } from 'node:child_process';
import { accessSync, constants, mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

import { type Browser, type Page, chromium } from 'playwright-core';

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
export function findChromium(): string {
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

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: findChromium(), args: CHROMIUM_FLAGS, headless: true });
}

/** A running copy of the program and the page address it printed. */
export interface Program {
  url: string;
  stop(): Promise<void>;
}

/** Starts `LCR_PROGRAM --backend browser --no-open --port 0` and waits for its address. */
export async function startProgram(): Promise<Program> {
  const program = process.env.LCR_PROGRAM;
  if (!program) throw new Error('LCR_PROGRAM names the lcr-accuracy executable');
  const child: ChildProcess = spawn(program, ['--backend', 'browser', '--no-open', '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new Error('The program printed no address within 10 s')),
      10_000,
    );
    child.once('error', reject);
    child.once('exit', (code) =>
      reject(new Error(`The program ended with ${code} before its address`)),
    );
    const lines = createInterface({ input: child.stdout! });
    lines.on('line', (line) => {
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
      new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
      }),
  };
}

/** Where screenshots go: LCR_SCREENSHOTS (the build tree under ctest) or a temporary folder. */
export function screenshotDir(): string {
  const dir = process.env.LCR_SCREENSHOTS ?? path.join(os.tmpdir(), 'lcr-accuracy-screenshots');
  mkdirSync(dir, { recursive: true });
  return dir;
}

/** The text of one figure of a result list, e.g. figure(page, 'accuracy', 'imp_acc'). */
export function figure(page: Page, list: 'accuracy' | 'component', name: string) {
  return page.locator(`#${list}-figures [data-figure="${name}"]`);
}

/** Waits until a result list shows the status, e.g. "ok" or "out-of-spec". */
export async function waitForStatus(page: Page, list: 'accuracy' | 'component', status: string) {
  await page.locator(`#${list}-figures[data-status="${status}"]`).waitFor();
}
