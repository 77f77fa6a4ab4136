// SPDX-License-Identifier: MIT
// Starts the real program's browser back-end and Debian's Chromium for the end-to-end tests.
import { mkdirSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { type Browser, type BrowserContext, type Page, chromium } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

import { CHROMIUM_FLAGS, type Program, WAIT_MS, findChromium, startServer } from './launch.mjs';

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

export interface OpenOptions {
  width?: number;
  height?: number;
  colorScheme?: 'light' | 'dark';
  acceptDownloads?: boolean;
  /** Count the console's errors among the page's problems too. */
  consoleErrors?: boolean;
  /** A fragment for the first address, as a link opened in a new page carries it. */
  hash?: string;
  /** Called with the page before it loads, to watch it from its first request. */
  watch?: (page: Page) => void;
}

// In the static site the calls go to the core's worker, not over HTTP: a script that the page
// runs first reports each call it posts there, as the program's requests show them.
const REPORT_CORE_CALLS = `{
  const post = Worker.prototype.postMessage;
  Worker.prototype.postMessage = function (message, ...rest) {
    if (message && typeof message.op === 'string') globalThis.lcrCallSent?.(message.op, message.body);
    return post.call(this, message, ...rest);
  };
}`;
type CallListener = (op: string, body: string) => void;
const coreCallListeners = new WeakMap<Page, CallListener[]>();

/**
 * Calls `listener` with the arguments (JSON text) and the operation of each call of `op` (any,
 * for null) that the page sends, to the program or to the static site's core alike.
 */
export function onCall(
  page: Page,
  op: string | null,
  listener: (body: string, op: string) => void,
): void {
  const listeners = coreCallListeners.get(page);
  if (listeners) {
    listeners.push((sent, body) => (op === null || sent === op) && listener(body, sent));
    return;
  }
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (!path.startsWith('/api/')) return;
    const sent = path.slice('/api/'.length);
    if (op === null || sent === op) listener(request.postData() ?? '', sent);
  });
}

/** A page of the program, in a context of its own (closed with the page). */
export interface Opened {
  page: Page;
  context: BrowserContext;
  /** Errors the page threw while the test ran. */
  problems: string[];
}

/**
 * Contexts closed with their pages. The browser must wait for them before it closes: a context
 * closed after its browser rejects with nobody to hear it, and fails the file.
 */
export function contextClosings() {
  const closing = new Set<Promise<void>>();
  return {
    closeWithPage(page: Page, context: BrowserContext): void {
      page.on('close', () => {
        const closed = context.close().catch(() => undefined);
        closing.add(closed);
        void closed.then(() => closing.delete(closed));
      });
    },
    async settled(): Promise<void> {
      await Promise.allSettled(closing);
    },
  };
}

/**
 * The program and Chromium for the tests of one file, started before them and stopped after, and
 * a way to open the page on them.
 */
export function usePage() {
  let program: Program | undefined;
  let browser: Browser | undefined;
  const closing = contextClosings();
  beforeAll(async () => {
    program = await startServer();
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await closing.settled();
    await browser?.close();
    await program?.stop();
  });
  return {
    async open(options: OpenOptions = {}): Promise<Opened> {
      if (!program || !browser) throw new Error('The program or the browser did not start');
      const context = await browser.newContext({
        viewport: { width: options.width ?? 1000, height: options.height ?? 700 },
        colorScheme: options.colorScheme ?? 'light',
        acceptDownloads: options.acceptDownloads ?? false,
      });
      context.setDefaultTimeout(WAIT_MS);
      const page = await context.newPage();
      closing.closeWithPage(page, context);
      if (process.env.LCR_SITE) {
        const listeners: CallListener[] = [];
        coreCallListeners.set(page, listeners);
        await page.exposeFunction('lcrCallSent', (op: string, body: string) => {
          for (const listener of listeners) listener(op, body);
        });
        await page.addInitScript(REPORT_CORE_CALLS);
      }
      const problems: string[] = [];
      page.on('pageerror', (error) => problems.push(error.message));
      if (options.consoleErrors) {
        page.on('console', (message) => {
          if (message.type() === 'error') problems.push(message.text());
        });
      }
      options.watch?.(page);
      await page.goto(`${program.url}${options.hash ?? ''}`);
      return { page, context, problems };
    },
  };
}
