// SPDX-License-Identifier: MIT
// The "Uncertainty and decision" tab in Chromium against the real program: the data sheet's rows,
// the user's rows, the result, the Monte Carlo flag and each rule's decision.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { screenshotDir, usePage } from './harness';

const program = usePage();

async function openBudget(colorScheme: 'light' | 'dark' = 'light', width = 1500, height = 1005) {
  const { page, problems, context } = await program.open({
    width,
    height,
    colorScheme,
    acceptDownloads: true,
  });
  await page.getByRole('tab', { name: 'Uncertainty and decision' }).click();
  await page.locator('#budget-result[data-status="ok"]').waitFor();
  return { page, problems, context };
}

async function shown(page: Page, selector: string) {
  return ((await page.locator(selector).textContent()) ?? '').trim().replace(/\s+/g, ' ');
}

describe('uncertainty and decision tab', () => {
  it('budgets 104.9 nF against 100 nF ± 5 % and decides under each rule', async () => {
    const { page, problems, context } = await openBudget();
    await page.getByRole('checkbox', { name: '1 m cable' }).check();
    // The data sheet's rows are there from the start, rectangular.
    const sheet = page.locator('#budget-result tr[data-kind="instrument"]').first();
    await expect.poll(async () => (await sheet.textContent()) ?? '').toContain('rectangular');
    // Five readings for repeatability.
    await page.getByLabel('Kind of row to add').selectOption('readings');
    await page.getByRole('button', { name: 'Add row' }).click();
    await page.getByLabel('Readings of row 1').fill('104.7n, 105.1n, 104.9n, 104.6n, 105.2n');
    await page.locator('[data-field="budget-rule"]').selectOption('non_binary');
    await page.locator('[data-field="budget-prior"]').fill('95.45');
    await expect.poll(() => shown(page, '#budget-result [data-figure="dof"]')).toBe('32.4');
    expect(await shown(page, '#budget-result [data-figure="k"]')).toBe('2.080');
    expect(await shown(page, '#budget-result [data-figure="combined"]')).toBe('192.3 pF (0.183 %)');
    expect(await shown(page, '#budget-result [data-figure="expanded"]')).toBe('± 400 pF');
    expect(await shown(page, '#budget-decision .decision')).toBe('Conditional pass');
    expect(await shown(page, '#budget-decision [data-figure="conformance"]')).toBe('69.85 %');
    expect(await shown(page, '#budget-outcomes tr[data-rule="simple"] td:last-child')).toBe('Pass');
    expect(await shown(page, '#budget-outcomes tr[data-rule="guard_banded"] td:last-child')).toBe(
      'Fail',
    );
    expect(await shown(page, '#budget-risk')).toMatch(
      /false accept 0\.005\d+ %, false reject 2\.11\d %/,
    );
    // Few readings: the Monte Carlo interval differs by shape, and says so.
    await expect
      .poll(() => page.locator('#budget-monte-carlo').getAttribute('data-disagreement'))
      .toBe('shape');
    await page.screenshot({ path: path.join(screenshotDir(), 'budget-light.png') });
    await page
      .locator('#budget-decision')
      .screenshot({ path: path.join(screenshotDir(), 'budget-decision-light.png') });
    // A row removed leaves the data sheet's limits alone.
    await page.getByRole('button', { name: 'Remove row 1' }).click();
    await expect.poll(() => shown(page, '#budget-result [data-figure="dof"]')).toBe('∞');
    expect(problems).toEqual([]);
    await context.close();
  });

  it('flags where Monte Carlo and the linear result differ, and names a bad row', async () => {
    const { page, problems, context } = await openBudget('dark');
    // Q of a nearly pure resistance: |tan θ| folds the distribution at zero.
    await page.locator('[data-field="budget-part"]').fill('500 Ω');
    await page.locator('[data-field="budget-quantity"]').selectOption('Q');
    await page.locator('[data-field="budget-nominal"]').fill('');
    await page.locator('[data-field="budget-tolerance"]').fill('');
    await expect
      .poll(() => page.locator('#budget-monte-carlo').getAttribute('data-disagreement'))
      .toBe('nonlinear');
    expect(await shown(page, '#budget-monte-carlo')).toContain('Prefer the Monte Carlo interval');
    await page.screenshot({ path: path.join(screenshotDir(), 'budget-dark.png') });
    await page
      .locator('#budget-result')
      .screenshot({ path: path.join(screenshotDir(), 'budget-result-dark.png') });
    await page.locator('[data-field="budget-quantity"]').selectOption('');
    await page.getByLabel('Kind of row to add').selectOption('readings');
    await page.getByRole('button', { name: 'Add row' }).click();
    await page.getByLabel('Readings of row 1').fill('500.1');
    await expect
      .poll(() => shown(page, '#budget-problem'))
      .toBe(
        'budget: row 1 (repeatability): a Type A evaluation needs at least two readings (1 given)',
      );
    expect(problems).toEqual([]);
    await context.close();
  });

  it('exports the budget as CSV and prints it with the decision', async () => {
    const { page, problems, context } = await openBudget();
    await page.locator('[data-field="budget-rule"]').selectOption('guard_banded');
    await expect.poll(() => shown(page, '#budget-decision .decision')).toBe('Fail');
    const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-budget-'));
    const [csv] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Export CSV' }).click(),
    ]);
    expect(csv.suggestedFilename()).toBe('budget-report.csv');
    await csv.saveAs(path.join(dir, 'b.csv'));
    const lines = readFileSync(path.join(dir, 'b.csv'), 'utf8').split('\r\n');
    expect(lines).toContainEqual(
      expect.stringMatching(/^quantities,"data sheet, \|Z\| \(type B, rectangular\)","u 0\.\d+ %/),
    );
    expect(lines).toContainEqual(
      expect.stringMatching(/^verdict,verdict,Fail \(Binary with a guard band/),
    );
    await page.evaluate(() => {
      globalThis.print = () => undefined;
    });
    await page.getByRole('button', { name: 'Print' }).click();
    await page.emulateMedia({ media: 'print' });
    const pdf = path.join(dir, 'report.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    expect(text).toContain('Uncertainty budget of Cp and decision');
    expect(text).toMatch(/Coverage factor k \(95\.45 %\)\s+2\.000/);
    expect(text).toContain('Probability of conformance');
    const png = path.join(screenshotDir(), 'budget-print-report');
    execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, png]);
    expect(problems).toEqual([]);
    await context.close();
  });

  it('keeps a small window’s budget in its card and the settings’ inputs in one line', async () => {
    const { page, problems, context } = await openBudget('light', 1000, 700);
    // The table scrolls inside the card rather than run past its right border.
    const card = (await page.locator('#budget-result').boundingBox())!;
    const scroller = (await page.locator('#budget-result .table-scroll').boundingBox())!;
    expect(scroller.x + scroller.width).toBeLessThanOrEqual(card.x + card.width);
    // A label that wraps drops its input a line (16 px) below the others of the row.
    for (const row of [
      ['Impedance |Z|', 'Frequency', 'Test signal level', 'Ambient temperature', 'DC bias'],
      ['Guard band ratio r', 'Process in tolerance, %', 'False-accept target, %'],
    ]) {
      const tops = await Promise.all(
        row.map(async (label) => (await page.getByLabel(label, { exact: true }).boundingBox())!.y),
      );
      expect(Math.max(...tops) - Math.min(...tops), row.join(', ')).toBeLessThan(4);
    }
    // Where the cell has room, the model's choices keep their pictures.
    const model = page.locator('lcr-settings-panel lcr-radio-group[label="Model"]');
    await expect.poll(() => model.locator('img').first().isVisible()).toBe(true);
    expect(problems).toEqual([]);
    await context.close();
  });
});
