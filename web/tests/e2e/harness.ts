// SPDX-License-Identifier: MIT
// Starts the real program's browser back-end and Debian's Chromium for the end-to-end tests.
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { type Browser, type Page, chromium } from 'playwright-core';

import { CHROMIUM_FLAGS, WAIT_MS, findChromium } from './launch.mjs';

export { type Program, WAIT_MS, startProgram } from './launch.mjs';

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: findChromium(),
    args: CHROMIUM_FLAGS,
    headless: true,
    timeout: WAIT_MS,
  });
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
