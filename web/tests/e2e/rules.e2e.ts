// SPDX-License-Identifier: MIT
// Points at the edges of the verdict rules, each of which once read as a green verdict: no
// voltage row, temperatures below absolute zero and far above the room, values of the wrong kind
// in the component fields, and a one-sided bound through 0°. In both themes, with screenshots.
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { figure, onCall, screenshotDir, usePage } from './harness';

const program = usePage();

const THEMES = ['light', 'dark'] as const;
type Theme = (typeof THEMES)[number];

async function open(colorScheme: Theme, tab?: string) {
  const { page, problems } = await program.open({ width: 1500, height: 1005, colorScheme });
  await figure(page, 'accuracy', 'imp_acc').filter({ hasText: '±' }).waitFor();
  if (tab !== undefined) {
    await page.getByRole('tab', { name: tab }).click();
    await page.locator('#component-figures[data-status="ok"]').waitFor();
  }
  return { page, problems };
}

async function shot(page: Page, name: string, colorScheme: Theme) {
  await page.screenshot({ path: path.join(screenshotDir(), `rules-${name}-${colorScheme}.png`) });
}

const squeeze = (text: string | null) => (text ?? '').trim().replace(/\s+/g, ' ');

/** The message under a field (by its setting), and whether the field is marked invalid. */
async function fieldError(page: Page, field: string) {
  const host = page.locator(`lcr-numeric-input[data-field="${field}"]`).first();
  const message = host.locator('.message');
  return {
    invalid: await host.locator('input').getAttribute('aria-invalid'),
    message: (await message.getAttribute('class'))?.includes('error')
      ? squeeze(await message.textContent())
      : '',
  };
}

describe.each(THEMES)('verdict rules in the %s theme', (colorScheme) => {
  it.each([
    {
      name: 'a DC resistance that no DC level row holds',
      file: 'rdc-no-level-row',
      enter: async (page: Page) => {
        await page.getByRole('radio', { name: '10 Ω' }).check();
        await page.getByRole('radio', { name: 'DC resistance' }).check();
        await page.getByLabel('Resistance', { exact: true }).fill('102');
        await page.getByLabel('Test signal level').fill('5');
      },
      reasons: ['No voltage range of the 10 Ω source holds 102 Ω at DC'],
    },
    {
      name: 'a no-guarantee row that no voltage row holds',
      file: 'no-guarantee-no-level-row',
      enter: async (page: Page) => {
        await page.getByRole('radio', { name: 'Slow' }).check();
        await page.getByLabel('Impedance |Z|').fill('50meg');
        await page.getByLabel('Frequency').fill('50k');
      },
      reasons: ['Row P', 'No voltage range of the 100 Ω source holds 50 MΩ at 50 kHz'],
    },
  ])('says $name has no guaranteed accuracy, and why', async ({ file, enter, reasons }) => {
    const { page, problems } = await open(colorScheme);
    await enter(page);
    const banner = page.locator('.banner[data-verdict="no_guarantee"]');
    await banner.waitFor();
    await expect(banner.textContent()).resolves.toContain('No guaranteed accuracy at this point');
    const items = (await banner.locator('li').allTextContents()).map(squeeze);
    for (const reason of reasons) expect(items.some((i) => i.includes(reason))).toBe(true);
    await expect(page.locator('.banner[data-verdict="guaranteed"]').count()).resolves.toBe(0);
    await shot(page, file, colorScheme);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('refuses a temperature below absolute zero at the field, and sends nothing', async () => {
    const { page, problems } = await open(colorScheme);
    const sent: string[] = [];
    onCall(page, 'assessment', (body) => sent.push(body));
    await page.getByLabel('Ambient temperature').fill('-300');
    await page.locator('#accuracy-figures[data-status="stale"]').waitFor();
    await expect(fieldError(page, 'temperature')).resolves.toEqual({
      invalid: 'true',
      message: 'Below absolute zero (-273.15 °C): no temperature is that low',
    });
    await expect(page.locator('.banner[data-verdict="guaranteed"]').count()).resolves.toBe(0);
    await shot(page, 'below-absolute-zero', colorScheme);
    // Absolute zero itself is a temperature.
    await page.getByLabel('Ambient temperature').fill('-273.15');
    await page.locator('#accuracy-figures[data-status="ok"]').waitFor();
    expect(sent.some((body) => body.endsWith(',-300]'))).toBe(false);
    expect(problems).toEqual([]);
    await page.close();
  });

  it("follows the model's temperature factor far above the room, and shows it", async () => {
    const { page, problems } = await open(colorScheme);
    await page.getByLabel('Ambient temperature').fill('1000');
    // 0.05015 % × Kms 3 × Kt 98.7 at the defaults (1 kΩ, 1 kHz, medium).
    await expect
      .poll(async () => squeeze(await figure(page, 'accuracy', 'imp_acc').textContent()))
      .toBe('± 14.849 %');
    const steps = squeeze(await page.locator('#breakdown').textContent());
    expect(steps).toMatch(
      /A × Ksl × Kms × Kcl × Kb × Kt × Kf = 0\.05015 % × 1 × 3 × 1 × 1 × 98\.7 × 1 = /,
    );
    await shot(page, 'hot-kt', colorScheme);
    expect(problems).toEqual([]);
    await page.close();
  });
});

describe.each(THEMES)('component fields in the %s theme', (colorScheme) => {
  const quantity = async (page: Page, name: string) =>
    squeeze(
      await page
        .locator(`#component-quantities tr[data-quantity="${name}"] td`)
        .last()
        .textContent(),
    );

  it('refuses an inductance in the capacitance field, naming the unit it takes', async () => {
    const { page, problems } = await open(colorScheme, 'Component values');
    await page.getByLabel('Capacitance').fill('4.7 µH');
    await expect
      .poll(() => fieldError(page, 'value'))
      .toEqual({ invalid: 'true', message: 'A capacitance takes the unit F, not "µH"' });
    await expect(page.getByRole('radio', { name: 'Capacitor' }).isChecked()).resolves.toBe(true);
    await page.locator('#component-figures[data-status="stale"]').waitFor();
    await shot(page, 'capacitance-in-henries', colorScheme);
    // The inductor takes it (29.5 mΩ at 1 kHz: below the 100 Ω source's ranges).
    await page.getByRole('radio', { name: 'Inductor' }).check();
    await expect(page.getByLabel('Inductance').inputValue()).resolves.toBe('4.7 µH');
    await page.locator('#component-figures[data-status="out-of-range"]').waitFor();
    await expect(fieldError(page, 'value')).resolves.toEqual({ invalid: 'false', message: '' });
    // Back to a capacitor: its value follows the kind's unit.
    await page.getByLabel('Inductance').fill('4.7 mH');
    await page.locator('#component-figures[data-status="ok"]').waitFor();
    await page.getByRole('radio', { name: 'Capacitor' }).check();
    await expect(page.getByLabel('Capacitance').inputValue()).resolves.toBe('4.7 mF');
    expect(problems).toEqual([]);
    await page.close();
  });

  it("refuses a reading in another part's unit instead of judging it", async () => {
    const { page, problems } = await open(colorScheme, 'Component values');
    await page.getByLabel('Capacitance').fill('100 nF');
    await page.getByLabel('Tolerance ± (%)').fill('5');
    await page.getByLabel('Reading to judge').fill('100 nH');
    await expect
      .poll(() => fieldError(page, 'reading'))
      .toEqual({ invalid: 'true', message: 'A capacitance takes the unit F, not "nH"' });
    await page.locator('#component-figures[data-status="stale"]').waitFor();
    await expect(
      page.locator('#component-tolerance', { hasText: /\bpass\b/ }).count(),
    ).resolves.toBe(0);
    await shot(page, 'reading-in-henries', colorScheme);
    await page.getByLabel('Reading to judge').fill('100 nF');
    await expect
      .poll(async () => squeeze(await page.locator('#component-tolerance').textContent()))
      .toMatch(/pass/);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('keeps the least Cs when the phase box holds 0°', async () => {
    const { page, problems } = await open(colorScheme, 'Component values');
    await page.getByRole('radio', { name: 'PELKAR' }).check();
    await page.getByRole('radio', { name: 'Slow' }).check();
    await page.getByLabel('DC bias').selectOption('Current');
    await page.getByLabel('1 m cable').check();
    await page.getByLabel('Ambient temperature').fill('35');
    await page.getByLabel('Frequency').fill('1825.75');
    await page.getByRole('radio', { name: 'Parallel' }).check();
    await page.getByLabel('Measured loss').selectOption('phase');
    await page.getByLabel('Phase θ (°)').fill('-8.6');
    // |Z| = sin 8.6° / (ωC) = 42.29 MΩ at 1825.75 Hz.
    await page.getByLabel('Capacitance').fill('0.30823716p');
    await expect
      .poll(() => quantity(page, 'Cs'))
      .toMatch(/^cannot be resolved at these settings \(at least 2\.74\d? pF\)$/);
    await shot(page, 'cs-through-zero', colorScheme);
    expect(problems).toEqual([]);
    await page.close();
  });
});
