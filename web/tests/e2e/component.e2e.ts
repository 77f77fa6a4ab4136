// SPDX-License-Identifier: MIT
// The component tab in Chromium against the real program: intervals, tolerance, copy, export and
// the printed report.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { figure, screenshotDir, usePage } from './harness';

const program = usePage();

async function openComponents(
  options: { width?: number; height?: number; colorScheme?: 'light' | 'dark' } = {},
) {
  const { page, problems, context } = await program.open({ ...options, acceptDownloads: true });
  await page.getByRole('tab', { name: 'Component values' }).click();
  await settled(page);
  return { page, problems, context };
}

/** Waits until the tab shows an answer for what its fields hold now. */
async function settled(page: Page) {
  await page.locator('#component-figures[data-status="ok"]').waitFor();
}

/** The text of a figure, '' while it is not there. */
async function text(page: Page, name: string) {
  const found = figure(page, 'component', name).or(
    page.locator(`#component-tolerance [data-figure="${name}"]`),
  );
  if ((await found.count()) === 0) return '';
  return ((await found.textContent()) ?? '').trim().replace(/\s+/g, ' ');
}

async function quantity(page: Page, name: string) {
  const cell = page.locator(`#component-quantities tr[data-quantity="${name}"] td`).last();
  if ((await cell.count()) === 0) return '';
  return ((await cell.textContent()) ?? '').trim().replace(/\s+/g, ' ');
}

describe('component tab', () => {
  it('shows 10 nF at 1 kHz, 1 V, medium, 1 m cable between 9.974 and 10.026 nF in three actions', async () => {
    const { page, problems, context } = await openComponents();
    // Action 1 was the tab; 2: the value with its unit; 3: the cable.
    await page.getByLabel('Capacitance').fill('10n');
    await page.getByRole('checkbox', { name: '1 m cable' }).check();
    await expect.poll(() => text(page, 'component-limits')).toBe('9.974 … 10.026 nF');
    expect(await text(page, 'abs_d')).toMatch(/^± 0\.00\d+$/);
    expect(await quantity(page, 'Cp')).toBe('9.974 … 10.026 nF');
    await page.screenshot({ path: path.join(screenshotDir(), 'component-10nF.png') });
    expect(problems).toEqual([]);
    await context.close();
  });

  it.each([
    { typed: '10 nF', kind: 'Capacitor', own: 'Cp' },
    { typed: '4.7 mH', kind: 'Inductor', own: 'Ls' },
    { typed: '220 µH', kind: 'Inductor', own: 'Ls' },
  ])('takes "$typed" with its unit as a $kind', async ({ typed, kind, own }) => {
    const { page, context } = await openComponents();
    await page.getByRole('radio', { name: kind }).check();
    await page.getByLabel(/Capacitance|Inductance/).fill(typed);
    await expect.poll(() => quantity(page, own)).toMatch(/ … /);
    await context.close();
  });

  it('says a low-loss ceramic capacitor has an ESR it cannot resolve at these settings', async () => {
    const { page, context } = await openComponents();
    await page.getByLabel('Capacitance').fill('100n');
    await page.getByLabel('Measured loss').selectOption('d');
    await page.getByLabel('D', { exact: true }).fill('0.001');
    await expect
      .poll(() => quantity(page, 'Rs'))
      .toMatch(/^cannot be resolved at these settings \(at most [\d.]+ Ω\)$/);
    await page.screenshot({ path: path.join(screenshotDir(), 'component-esr.png') });
    await context.close();
  });

  it.each([
    { reading: '10.0n', outcome: 'pass' },
    { reading: '9.91n', outcome: 'undetermined' },
    { reading: '9.7n', outcome: 'fail' },
  ])(
    'judges a reading of $reading against 10 nF ± 1 % as $outcome',
    async ({ reading, outcome }) => {
      const { page, context } = await openComponents();
      await page.getByLabel('Capacitance').fill('10n');
      await page.getByLabel('Tolerance ± (%)').fill('1');
      await page.getByLabel('Reading to judge').fill(reading);
      await expect.poll(() => text(page, 'outcome')).toBe(outcome);
      const acceptance = await text(page, 'acceptance');
      expect(acceptance).toMatch(/^9\.9\d+ … 10\.0\d+ nF$/);
      expect(await text(page, 'ratio')).toMatch(/^\d+\.\d : 1$/);
      if (outcome === 'pass') {
        await page.screenshot({ path: path.join(screenshotDir(), 'component-tolerance.png') });
      }
      await context.close();
    },
  );

  it('warns when the tolerance is less than four times the accuracy', async () => {
    const { page, context } = await openComponents();
    await page.getByLabel('Capacitance').fill('10n');
    await page.getByLabel('Tolerance ± (%)').fill('0.5');
    await expect.poll(() => text(page, 'warning')).toMatch(/below 4 : 1/);
    await context.close();
  });

  it.each([
    {
      verdict: 'level_not_permitted',
      // 50 Ω at 1 MHz from the 10 Ω source, at 1.5 V.
      part: { value: '3.183n', freq: '1M', level: '1.5', speed: 'medium', bias: 'Off' },
      title: 'Test signal level not permitted here',
      figures: { abs_acc: /^± \d/, abs_d: /^± 0\.\d+$/ },
    },
    {
      verdict: 'beyond_meaning',
      // 0.3 Ω at 4 Hz, fast, 10 mV, current bias: about 308 %.
      part: { value: '132.6m', freq: '4', level: '0.01', speed: 'fast', bias: 'Current' },
      title: 'Accuracy beyond meaning: 100 % or more',
      figures: { abs_acc: /^± 30\d\.\d+ %$/, abs_pha: 'not meaningful', abs_d: 'not meaningful' },
    },
  ])(
    'gives a $verdict part its own verdict and no figure that lost its meaning',
    async ({ verdict, part, title, figures }) => {
      const { page, context } = await openComponents();
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      await page.getByRole('radio', { name: '10 Ω' }).check();
      await page.getByRole('radio', { name: part.speed }).check();
      await page.getByLabel('DC bias').selectOption(part.bias);
      await page.getByLabel('Test signal level').fill(part.level);
      await page.getByLabel('Frequency').fill(part.freq);
      await page.getByLabel('Capacitance').fill(part.value);
      const banner = page.locator(`.banner[data-verdict="${verdict}"]`);
      await banner.waitFor();
      await expect(banner.textContent()).resolves.toContain(title);
      for (const [name, expected] of Object.entries(figures)) {
        await expect.poll(() => text(page, name)).toMatch(expected);
      }
      await page.getByRole('button', { name: 'Copy' }).click();
      await expect.poll(() => page.locator('#share-status').textContent()).toBe('Copied as text');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      expect(`${await page.locator('#component-figures').textContent()}\n${copied}`).not.toMatch(
        /± -/,
      );
      await context.close();
    },
  );

  it('marks bad input at the field and shows no number for it', async () => {
    const { page, context } = await openComponents();
    await page.getByLabel('Measured loss').selectOption('phase');
    const phase = page.getByLabel('Phase θ (°)');
    await phase.fill('-95');
    await expect.poll(() => phase.getAttribute('aria-invalid')).toBe('true');
    await page.locator('#component-figures[data-status="stale"]').waitFor();
    // The stale figures keep the frequency they belong to, not the field's invalid text.
    await page.getByLabel('Frequency').fill('0');
    await expect
      .poll(() => page.locator('#component-figures dt').nth(1).textContent())
      .toBe('Impedance |Z| at 1 kHz');
    await page.getByLabel('Capacitance').fill('10 nX');
    await expect
      .poll(() => page.getByLabel('Capacitance').getAttribute('aria-invalid'))
      .toBe('true');
    await context.close();
  });
});

describe('the component tab’s layout', () => {
  it.each([
    [1000, 700],
    [1500, 1005],
  ])('keeps every choice inside its own cell at %i × %i', async (width, height) => {
    const { page, problems, context } = await openComponents({ width, height });
    const groups = page.locator('lcr-component-tab lcr-radio-group');
    expect(await groups.count()).toBeGreaterThan(0);
    for (const group of await groups.all()) {
      const cell = (await group.boundingBox())!;
      const last = (await group.locator('label').last().boundingBox())!;
      const name = await group.getAttribute('label');
      expect(last.x + last.width, `${name} ends past its cell`).toBeLessThanOrEqual(
        cell.x + cell.width + 0.5,
      );
    }
    // The cable's box sits under the fields above it, not a label's height further down.
    const fields = (await page.getByLabel('Test signal level').boundingBox())!;
    const cable = (await page.getByRole('checkbox', { name: '1 m cable' }).boundingBox())!;
    expect(cable.y - (fields.y + fields.height)).toBeLessThan(40);
    expect(problems).toEqual([]);
    await context.close();
  });
});

describe('keep and share', () => {
  it('drops kept numbers that disagree with their texts, and says so', async () => {
    const { page, context } = await openComponents();
    const fresh = await quantity(page, 'Cs');
    await page.evaluate(() =>
      localStorage.setItem(
        'lcr-accuracy.settings.v1',
        JSON.stringify({
          numbers: { test_volt: { text: '1', value: 0.01 } },
          component: { valueText: '100 nF', value: 1e-6 },
        }),
      ),
    );
    await page.reload();
    await expect
      .poll(() => page.getByRole('status').filter({ hasText: 'Kept settings dropped' }).count())
      .toBe(1);
    await page.getByRole('tab', { name: 'Component values' }).click();
    await settled(page);
    await expect(page.getByLabel('Capacitance').inputValue()).resolves.toBe('100 nF');
    // The figures are those of 100 nF at 1 V, as before anything was kept.
    await expect.poll(() => quantity(page, 'Cs')).toBe(fresh);
    await page.getByRole('button', { name: 'Dismiss' }).click();
    await expect(page.getByText('Kept settings dropped').count()).resolves.toBe(0);
    await context.close();
  });

  it('keeps settings, the part and the theme across starts, until reset', async () => {
    const { page, context } = await openComponents();
    await page.getByRole('radio', { name: 'Inductor' }).check();
    await page.getByLabel('Inductance').fill('4.7 mH');
    await page.getByRole('radio', { name: 'Slow' }).check();
    await page.getByRole('switch', { name: 'Dark mode' }).click();
    await expect.poll(() => quantity(page, 'Ls')).toMatch(/ … .*mH$/);
    await page.reload();
    await page.getByRole('tab', { name: 'Component values' }).click();
    await settled(page);
    await expect(page.getByLabel('Inductance').inputValue()).resolves.toBe('4.7 mH');
    await expect(page.getByRole('radio', { name: 'Slow' }).isChecked()).resolves.toBe(true);
    await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe('dark');
    await page.screenshot({ path: path.join(screenshotDir(), 'component-kept-dark.png') });
    // The other tab reads the same kept settings.
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect(page.getByRole('radio', { name: 'Slow' }).isChecked()).resolves.toBe(true);

    await page.getByRole('button', { name: 'Reset settings' }).click();
    await page.waitForLoadState('load');
    await page.getByRole('tab', { name: 'Component values' }).click();
    await settled(page);
    await expect(page.getByLabel('Capacitance').inputValue()).resolves.toBe('100 nF');
    await expect(page.getByRole('radio', { name: 'Medium' }).isChecked()).resolves.toBe(true);
    await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe(
      'light',
    );
    await context.close();
  });

  it('copies the settings and figures as text', async () => {
    const { page, context } = await openComponents();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.getByLabel('Capacitance').fill('10n');
    await expect.poll(() => quantity(page, 'Cp')).toMatch(/10\.0\d+ nF/);
    await page.getByRole('button', { name: 'Copy' }).click();
    await expect.poll(() => page.locator('#share-status').textContent()).toBe('Copied as text');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toContain('Component accuracy report');
    expect(copied).toContain('Capacitor 10n');
    expect(copied).toMatch(/Cp \(parallel\) {2}10 nF {2}9\.9\d+ … 10\.0\d+ nF/);
    expect(copied).toMatch(/D accuracy {2}± 0\.00\d+/);
    await context.close();
  });

  it('exports JSON and CSV', async () => {
    const { page, context } = await openComponents();
    await page.getByLabel('Capacitance').fill('10n');
    await expect.poll(() => quantity(page, 'Cp')).toMatch(/10\.0\d+ nF/);
    const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-export-'));

    const [json] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Export JSON' }).click(),
    ]);
    expect(json.suggestedFilename()).toBe('component-report.json');
    await json.saveAs(path.join(dir, 'r.json'));
    const parsed = JSON.parse(readFileSync(path.join(dir, 'r.json'), 'utf8'));
    expect(parsed.answer.part.kind).toBe('capacitor');
    expect(parsed.answer.quantities.Cp.resolved).toBe(true);
    expect(parsed.report.settings).toContainEqual(['Model', 'QUORIN']);

    const [csv] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Export CSV' }).click(),
    ]);
    await csv.saveAs(path.join(dir, 'r.csv'));
    const lines = readFileSync(path.join(dir, 'r.csv'), 'utf8').split('\r\n');
    expect(lines[0]).toBe('section,name,value,true value');
    expect(lines).toContainEqual(expect.stringMatching(/^quantities,Cp \(parallel\),10 nF,9\.9/));
    await context.close();
  });

  it('prints a report with settings, figures, verdict, quantities, then the charts', async () => {
    const { page, context } = await openComponents();
    await page.getByLabel('Capacitance').fill('100n');
    await page.getByLabel('Measured loss').selectOption('d');
    await page.getByLabel('D', { exact: true }).fill('0.001');
    await page.getByLabel('Tolerance ± (%)').fill('5');
    await page.getByLabel('Reading to judge').fill('101n');
    await expect.poll(() => text(page, 'outcome')).toBe('pass');
    await expect
      .poll(() => page.locator('lcr-advice-panel ol.proposals li').count())
      .toBeGreaterThan(0);
    // Printing itself opens a dialog; the report is built as the button builds it.
    await page.evaluate(() => {
      (globalThis as unknown as { printed: number }).printed = 0;
      globalThis.print = () => void ++(globalThis as unknown as { printed: number }).printed;
    });
    await page.getByRole('button', { name: 'Print' }).click();
    // Print is asked once the map and the curves of the report have drawn.
    await expect
      .poll(() => page.evaluate(() => (globalThis as unknown as { printed: number }).printed))
      .toBe(1);
    await page.emulateMedia({ media: 'print' });
    const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-print-'));
    const pdf = path.join(dir, 'report.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
    const pdfText = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    expect(pdfText).toContain('Component accuracy report');
    expect(pdfText).toContain("Within the instrument's specified range");
    expect(pdfText).toMatch(/Absolute impedance(\s+accuracy)?\s+± 0\.\d+ %/);
    expect(pdfText).toContain('cannot be resolved at these settings');
    expect(pdfText).toMatch(/Best settings for ESR resolvable: Slow speed at 1 V, 100 Ω/);
    expect(pdfText).toMatch(/Reading 101 nF\s+pass/);
    expect(pdfText).toContain('How the accuracy is calculated');
    expect(pdfText).toContain("Accuracy map and curves at the part's point");
    // The steps in the impedance report's words, not the tables' internal names.
    expect(pdfText).toMatch(/J of the 100 Ω source table \(main row\): 0\.05 %/);
    expect(pdfText).not.toContain('accuracy_ranges_');
    const pages = /Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1];
    // The text on the first page, the map and the curves at a readable size on the second.
    expect(pages).toBe('2');
    const png = path.join(screenshotDir(), 'component-print-report');
    execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, png]);
    expect(existsSync(`${png}.png`)).toBe(true);
    await context.close();
  });
});
