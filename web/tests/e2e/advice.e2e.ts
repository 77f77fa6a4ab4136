// SPDX-License-Identifier: MIT
// The "Best settings" panel in Chromium against the real program: one advise call, Apply into
// the shared settings, a proposal on the map, an unmet target and a refusal at its field.
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { onCall, screenshotDir, usePage } from './harness';

const program = usePage();

function advice(page: Page) {
  return page.locator('lcr-advice-panel');
}

async function proposals(page: Page): Promise<string[]> {
  const titles = advice(page).locator('ol.proposals li .title');
  return (await titles.allTextContents()).map((t) => t.trim().replace(/\s+/g, ' '));
}

async function rs(page: Page): Promise<string> {
  const cell = page.locator('#component-quantities tr[data-quantity="Rs"] td').last();
  return ((await cell.textContent()) ?? '').trim().replace(/\s+/g, ' ');
}

describe('best settings', () => {
  it.each([
    { width: 1500, height: 1005, colorScheme: 'light' as const },
    { width: 1000, height: 700, colorScheme: 'dark' as const },
  ])(
    'shows slow speed at 1 V, 100 Ω source for the ESR of 100 nF, D 0.001 in two actions ($width×$height)',
    async (size) => {
      const { page, problems, context } = await program.open(size);
      const calls: string[] = [];
      onCall(page, null, (_body, op) => calls.push(`/api/${op}`));
      // The defaults are 100 nF at 1 kHz, QUORIN, 1 V, medium, 100 Ω, no cable, no bias.
      // Action 1: the tab; action 2: the loss as D, which starts at 0.001.
      await page.getByRole('tab', { name: 'Component values' }).click();
      await page.getByLabel('Measured loss').selectOption('d');
      await expect(page.getByLabel('D', { exact: true }).inputValue()).resolves.toBe('0.001');
      await expect.poll(() => proposals(page)).toEqual(['Slow speed at 1 V, 100 Ω source, 1 kHz']);
      const first = advice(page).locator('ol.proposals li').first();
      await expect(first.textContent()).resolves.toMatch(/ESR within ± [\d.]+ %/);
      await expect(first.textContent()).resolves.toMatch(/guaranteed/);
      await expect(first.textContent()).resolves.toMatch(/998 mV and 627 µA at the part/);
      // One advise call for the part, not a call a candidate.
      expect(calls.filter((c) => c === '/api/component').length).toBeLessThanOrEqual(2);
      expect(calls).toContain('/api/advise');
      await expect.poll(() => rs(page)).toMatch(/^cannot be resolved/);
      // Beside the unresolved ESR, in view without scrolling, and the way to the panel.
      const note = page.locator('#component-resolve');
      await expect
        .poll(() => note.textContent())
        .toMatch(/The fastest that resolve it: Slow speed at 1 V, 100 Ω source, 1 kHz\./);
      const name = `advice-${size.width}x${size.height}`;
      await page.screenshot({ path: path.join(screenshotDir(), `${name}-top.png`) });
      await advice(page).scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });

      await first.getByRole('button', { name: 'Apply' }).click();
      await expect.poll(() => page.getByRole('radio', { name: 'Slow' }).isChecked()).toBe(true);
      await expect(page.getByRole('radio', { name: '100 Ω' }).isChecked()).resolves.toBe(true);
      await expect(page.getByLabel('Test signal level').inputValue()).resolves.toBe('1');
      await expect.poll(() => rs(page)).toMatch(/ … .*Ω$/);
      expect(problems).toEqual([]);
      await context.close();
    },
  );

  it('shows a proposal on the map without changing the settings, and applies it there', async () => {
    const { page, context } = await program.open({ width: 1500, height: 1005 });
    await page.getByRole('tab', { name: 'Component values' }).click();
    await page.getByLabel('Measured loss').selectOption('d');
    await expect.poll(() => proposals(page)).toHaveLength(1);
    await advice(page).getByRole('button', { name: 'Show on the map' }).first().click();
    const bar = page.locator('#map-preview');
    await expect.poll(() => bar.textContent()).toContain('Slow speed at 1 V, 100 Ω source, 1 kHz');
    await expect
      .poll(() => page.locator('#map-summary').textContent())
      .toMatch(/100 Ω source, 1 V, slow/);
    await page.screenshot({ path: path.join(screenshotDir(), 'advice-map-preview.png') });
    await page.getByRole('button', { name: 'Back to your settings' }).click();
    await expect.poll(() => page.locator('#map-summary').textContent()).toMatch(/medium/);
    await page.getByRole('tab', { name: 'Component values' }).click();
    await expect(page.getByRole('radio', { name: 'Medium' }).isChecked()).resolves.toBe(true);
    await advice(page).getByRole('button', { name: 'Show on the map' }).first().click();
    await page.getByRole('button', { name: 'Apply these settings' }).click();
    await expect.poll(() => page.locator('#map-summary').textContent()).toMatch(/1 V, slow/);
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect(page.getByRole('radio', { name: 'Slow' }).isChecked()).resolves.toBe(true);
    await context.close();
  });

  it('says in words what limits a target nothing meets', async () => {
    const { page, context } = await program.open({ width: 1000, height: 700, colorScheme: 'dark' });
    await page.getByRole('tab', { name: 'Component values' }).click();
    await advice(page).getByLabel('Target').selectOption('accuracy');
    await advice(page).getByLabel('Absolute |Z| accuracy (%)').fill('0.001');
    const unmet = page.locator('#advice-unmet');
    await expect
      .poll(() => unmet.textContent())
      .toMatch(/No setting meets \|Z\| accuracy at most 0\.001 %/);
    await expect(unmet.textContent()).resolves.toMatch(/The best reached: Slow speed at/);
    await expect(unmet.textContent()).resolves.toMatch(
      /above the 0\.001 % asked; it comes from row/,
    );
    await advice(page).scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(screenshotDir(), 'advice-unmet-dark.png') });
    await context.close();
  });

  it('shows a refused request at the field it is about', async () => {
    const { page, context } = await program.open();
    await page.getByRole('tab', { name: 'Component values' }).click();
    await advice(page).getByLabel('Target').selectOption('accuracy');
    // An ideal part has no ESR: the target field says so, without a call.
    await advice(page).getByLabel('Target').selectOption('resolvable');
    await expect
      .poll(() => advice(page).locator('[data-error-for="target"]').textContent())
      .toMatch(/An ideal part has no ESR to resolve/);
    await advice(page).getByLabel('Target').selectOption('accuracy');
    await advice(page).getByLabel('Frequencies searched').selectOption('band');
    await advice(page).getByLabel('Band from').fill('1M');
    await advice(page).getByLabel('Band to').fill('1k');
    await expect
      .poll(() => advice(page).locator('[data-error-for="band"]').textContent())
      .toMatch(/The band from 1e\+06 Hz to 1000 Hz is empty/);
    await advice(page).getByLabel('Absolute |Z| accuracy (%)').fill('0.2');
    await advice(page).getByLabel('Band from').fill('100');
    // 100 Hz to 1 kHz, ten per decade: medium at 631 Hz and up, slow at 200 Hz and up.
    await expect.poll(() => proposals(page)).toHaveLength(5);
    await advice(page).getByRole('button', { name: 'Show all 11' }).click();
    await expect.poll(() => proposals(page)).toHaveLength(11);
    await expect(proposals(page)).resolves.toContain('Slow speed at 1 V, 100 Ω source, 199.5 Hz');
    // A level kept as set that the instrument has not: said at the boxes that keep it.
    await advice(page).getByLabel('Frequencies searched').selectOption('fixed');
    await page.getByLabel('Test signal level').fill('20');
    await advice(page).getByRole('checkbox', { name: '20 V' }).check();
    await expect
      .poll(() => advice(page).locator('[data-error-for="pins"]').textContent())
      .toMatch(/The pinned level 20 V lies outside the instrument's levels/);
    await context.close();
  });

  it('takes U of the part’s value as a target, and the part’s test condition', async () => {
    const { page, context } = await program.open();
    await page.getByRole('tab', { name: 'Component values' }).click();
    await advice(page).getByLabel('Target').selectOption('uncertainty');
    await advice(page).getByLabel('U of the part’s value (%)').fill('0.3');
    await expect
      .poll(() => proposals(page))
      .toEqual([
        'Medium speed at 1 V, 100 Ω source, 1 kHz',
        'Slow speed at 1 V, 100 Ω source, 1 kHz',
      ]);
    const figures = advice(page).locator('ol.proposals li .figures strong');
    await expect(figures.allTextContents()).resolves.toEqual([
      'U(Cp) = 0.208 %',
      'U(Cp) = 0.0925 %',
    ]);
    await advice(page).getByLabel('Frequencies searched').selectOption('preset');
    await expect
      .poll(() => advice(page).locator('#advice-status').textContent())
      .toMatch(/capacitors up to 10 µF: 1 kHz at 1\.0 V ± 0\.2 V/);
    await context.close();
  });

  it('is reachable from the impedance tab', async () => {
    const { page, context } = await program.open();
    await page.getByRole('button', { name: 'Best settings for a part' }).click();
    await expect
      .poll(() => page.getByRole('tab', { name: 'Component values' }).getAttribute('aria-selected'))
      .toBe('true');
    await expect
      .poll(() => advice(page).evaluate((el) => el.shadowRoot?.activeElement?.id ?? ''))
      .toBe('advice-heading');
    await context.close();
  });
});
