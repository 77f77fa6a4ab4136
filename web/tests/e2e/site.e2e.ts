// SPDX-License-Identifier: MIT
// The static site (LCR_SITE, scripts/site's folder) served by python3 -m http.server: offline
// after the first visit, under its Content-Security-Policy, the core's failures as the
// program's, and a core that does not load. Skipped against the program.
import { mkdtempSync, rmSync, writeFileSync, cpSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { contextClosings, figure, launchBrowser } from './harness';
import { type Program, WAIT_MS, startSite } from './launch.mjs';

const site = process.env.LCR_SITE;

// What the site's policy blocked, from the page's first script on.
const RECORD_VIOLATIONS = `globalThis.lcrViolations = [];
document.addEventListener('securitypolicyviolation', (e) =>
  globalThis.lcrViolations.push(e.violatedDirective + ' ' + e.blockedURI));`;

describe.skipIf(!site)('the static site', () => {
  let browser: Browser | undefined;
  const closing = contextClosings();
  beforeAll(async () => {
    browser = await launchBrowser();
  });
  afterAll(async () => {
    await closing.settled();
    await browser?.close();
  });

  async function open(server: Program): Promise<Page> {
    const context = await browser!.newContext({ viewport: { width: 1000, height: 700 } });
    context.setDefaultTimeout(WAIT_MS);
    const page = await context.newPage();
    closing.closeWithPage(page, context);
    await page.addInitScript(RECORD_VIOLATIONS);
    await page.goto(server.url);
    return page;
  }

  const limits = (page: Page) => figure(page, 'accuracy', 'limits');

  it('computes offline once the first visit has kept its files', async () => {
    const server = await startSite(site!);
    let stopped = false;
    try {
      const page = await open(server);
      await expect.poll(() => limits(page).textContent()).toMatch(/kΩ/);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => undefined));
      await expect.poll(() => page.evaluate(() => !!navigator.serviceWorker.controller)).toBe(true);
      await server.stop();
      stopped = true;
      await expect(fetch(server.url)).rejects.toThrow();
      await page.reload();
      await expect.poll(() => limits(page).textContent()).toMatch(/kΩ/);
      // A new point, so a new calculation in the core that came from the cache.
      await page.getByLabel('Impedance |Z|').fill('2k');
      await expect
        .poll(async () => ((await limits(page).textContent()) ?? '').replace(/\s+/g, ' '))
        .toMatch(/^ ?1\.99\d* kΩ … 2\.00\d* kΩ ?$/);
      await expect(page.evaluate(() => (globalThis as any).lcrViolations)).resolves.toEqual([]);
      await page.close();
    } finally {
      if (!stopped) await server.stop();
    }
  });

  it('runs under a policy that allows its own files and WebAssembly, nothing else', async () => {
    const server = await startSite(site!);
    try {
      const page = await open(server);
      const policy = await page
        .locator('meta[http-equiv="Content-Security-Policy"]')
        .getAttribute('content');
      expect(policy).toContain("script-src 'self' 'wasm-unsafe-eval'");
      expect(policy).not.toMatch(/'unsafe-eval'|'unsafe-inline'|\*|data:|blob:/);
      await expect.poll(() => limits(page).textContent()).toMatch(/kΩ/);
      // The map draws from the grid's binary answer, in the same core.
      await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
      await expect.poll(() => page.locator('#comparison tr').first().locator('td').count()).toBe(4);
      expect(await page.evaluate(() => (globalThis as any).lcrViolations)).toEqual([]);
      // The policy holds: an inline script, as an injected one would be, does not run.
      const ran = await page.evaluate(async () => {
        const script = document.createElement('script');
        script.textContent = 'globalThis.lcrInlineRan = true';
        document.head.append(script);
        await new Promise((resolve) => setTimeout(resolve, 100));
        return (globalThis as any).lcrInlineRan === true;
      });
      expect(ran).toBe(false);
      await expect
        .poll(() => page.evaluate(() => (globalThis as any).lcrViolations as string[]))
        .toEqual([expect.stringMatching(/^script-src-elem inline$/)]);
      await page.close();
    } finally {
      await server.stop();
    }
  });

  it('fails a call as the program does: its kind and message', async () => {
    const server = await startSite(site!);
    try {
      const page = await open(server);
      const failures = await page.evaluate(async () => {
        const bridge = (globalThis as any).lcrBridge;
        const failure = (call: Promise<unknown>) =>
          call.then(
            () => 'answered',
            (e: { kind: string; message: string }) => `${e.kind}: ${e.message}`,
          );
        return Promise.all([
          failure(bridge.callJson('no_such_operation', [])),
          failure(bridge.callJson('calc_imp_cap', ['1000', 1e-9, 'nF'])),
          failure(bridge.callJson('calculation', ['PELKAR', '100R'])),
          failure(bridge.callJson('calc_back_cap', [0, 1, 2, 'nF', 0.1])),
          failure(
            bridge.callBinary('calculation', [
              'PELKAR',
              '100R',
              1,
              1,
              1,
              'slow',
              '0m',
              'Off',
              'AC',
              23,
            ]),
          ),
        ]);
      });
      expect(failures).toEqual([
        'unknown_operation: unknown operation "no_such_operation"',
        'arguments: calc_imp_cap: argument 1 (f) must be a number, not string',
        'arguments: calculation takes 10 arguments (2 given)',
        'zero_division: float division by zero',
        'protocol: The calculator answered no binary data',
      ]);
      await page.close();
    } finally {
      await server.stop();
    }
  });

  it('says in one line that the core did not load, and shows no figures', async () => {
    const broken = mkdtempSync(path.join(os.tmpdir(), 'lcr-broken-site-'));
    cpSync(site!, broken, { recursive: true });
    writeFileSync(path.join(broken, 'lcr-core.wasm'), 'no WebAssembly here');
    const server = await startSite(broken);
    try {
      const page = await open(server);
      const line = page.locator('p.core-failed');
      await expect
        .poll(() => line.textContent())
        .toMatch(/^The calculator core did not load \(.+\)\.$/);
      await expect(page.locator('p.core-failed').count()).resolves.toBe(1);
      await expect(page.locator('#accuracy-figures, lcr-tabs').count()).resolves.toBe(0);
      await page.close();
    } finally {
      await server.stop();
      rmSync(broken, { recursive: true, force: true });
    }
  });
});
