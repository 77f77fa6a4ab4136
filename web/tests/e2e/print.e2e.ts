// SPDX-License-Identifier: MIT
// Ctrl+P on every tab prints the tab's report (charts drawn, no controls), never the screen; the
// browser's own Print, which cannot wait, prints the same report without its charts.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { screenshotDir, usePage } from './harness';

const program = usePage();

/** Stops the print dialog and counts the prints the page asks for. */
async function countPrints(page: Page): Promise<() => Promise<number>> {
  await page.evaluate(() => {
    (globalThis as unknown as { printed: number }).printed = 0;
    globalThis.print = () => void ++(globalThis as unknown as { printed: number }).printed;
  });
  return () => page.evaluate(() => (globalThis as unknown as { printed: number }).printed);
}

/** The page as printed on A4: its text, its page count, and a picture of each page. */
async function printed(page: Page, name: string, format = 'A4') {
  // As a print does: laid out on paper at once, the screen's media kept until then.
  const pdf = path.join(mkdtempSync(path.join(os.tmpdir(), 'lcr-print-')), `${name}.pdf`);
  writeFileSync(pdf, await page.pdf({ format, preferCSSPageSize: true }));
  const png = path.join(screenshotDir(), `${name}-print`);
  execFileSync('pdftoppm', ['-png', '-r', '70', pdf, png]);
  const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1];
  return {
    text: execFileSync('pdftotext', ['-layout', pdf, '-']).toString(),
    pages: Number(pages),
  };
}

const MADE = /Made \d{4}-\d\d-\d\dT\d\d:\d\d[+-]\d\d:\d\d by lcr-accuracy \d+\.\d+\.\d+/;

// Each tab, what shows that its answer is in, and what its printed report must hold.
const TABS = [
  {
    tab: 'Impedance accuracy',
    ready: '#accuracy-figures[data-status="ok"]',
    holds: ['Impedance accuracy report', 'How the accuracy is calculated', 'Absolute impedance'],
  },
  {
    tab: 'Component values',
    ready: 'lcr-component-tab [data-status="ok"]',
    holds: ['Component accuracy report', "Accuracy map and curves at the part's point"],
  },
  {
    tab: 'Accuracy map and curves',
    ready: 'lcr-map-panel canvas',
    holds: ['Accuracy map and curves report', 'Absolute impedance', 'At the point'],
    // On white paper from the dark theme too, and on the other common paper size.
    colorScheme: 'dark' as const,
    format: 'Letter',
  },
  {
    tab: 'Uncertainty and decision',
    ready: '#budget-result[data-status="ok"]',
    holds: ['Uncertainty budget of', 'Expanded uncertainty U'],
  },
];

describe('Ctrl+P', () => {
  it.each(TABS)('on the $tab tab prints its report', async (t) => {
    const { tab, ready, holds } = t;
    const colorScheme = 'colorScheme' in t ? t.colorScheme : 'light';
    const format = 'format' in t ? t.format : 'A4';
    const { page, problems } = await program.open({ width: 1000, height: 700, colorScheme });
    await page.getByRole('tab', { name: tab }).click();
    await page.locator(ready).first().waitFor();
    const prints = await countPrints(page);
    await page.keyboard.press('Control+P');
    // Asked once the charts of the report have drawn.
    await expect.poll(prints).toBe(1);
    // The light palette's text colour on paper, whatever the screen's theme.
    const ink = await page
      .locator('#print-report h1')
      .evaluate((h) => getComputedStyle(h).getPropertyValue('--text').trim());
    expect(ink).toBe('#151a23');
    const name = `${tab.toLowerCase().replace(/\W+/g, '-')}-${colorScheme}-${format}`;
    const { text, pages } = await printed(page, name, format);
    for (const words of holds) expect(text).toContain(words);
    expect(text).toMatch(MADE);
    // The screen's controls stay off the paper.
    expect(text).not.toContain('Reset settings');
    expect(text).not.toContain('Export JSON');
    expect(pages).toBeLessThanOrEqual(2);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('prints the settings alone where a tab has no answer, and never the screen', async () => {
    const { page } = await program.open();
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await page.getByLabel('Test signal level').fill('abc');
    const prints = await countPrints(page);
    await page.keyboard.press('Control+P');
    await expect.poll(prints).toBe(1);
    const { text } = await printed(page, 'invalid-settings');
    expect(text).toContain('Accuracy map and curves report');
    expect(text).toContain('The settings do not read');
    expect(text).not.toContain('Reset settings');
    await page.close();
  });
});

describe("the browser's own Print", () => {
  it('prints the map tab’s report, saying where its charts print', async () => {
    const { page } = await program.open();
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await page.locator('lcr-map-panel canvas').waitFor();
    await page.locator('lcr-curves-panel canvas').first().waitFor();
    await page.evaluate(() => globalThis.dispatchEvent(new Event('beforeprint')));
    const { text } = await printed(page, 'map-menu');
    expect(text).toContain('Accuracy map and curves report');
    expect(text).toContain('The charts print with Ctrl+P');
    expect(text).not.toContain('Reset settings');
    await page.close();
  });
});
