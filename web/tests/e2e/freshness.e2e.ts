// SPDX-License-Identifier: MIT
// Whether the figures on screen can be taken as current, and values outside the instrument told
// at their field: what a test engineer reads in the fifth of a second after an edit, after a
// typo, and at values the data sheet does not cover.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { figure, screenshotDir, usePage } from './harness';

const program = usePage();

async function openPage(options: { width?: number; height?: number } = {}) {
  const opened = await program.open({ ...options, consoleErrors: true });
  await expect.poll(() => figureText(opened.page, 'imp_acc')).toMatch(/^± /);
  return opened;
}

async function figureText(page: Page, name: string): Promise<string> {
  return ((await figure(page, 'accuracy', name).textContent()) ?? '').trim().replace(/\s+/g, ' ');
}

/** The message line under a numeric field, and whether its box is marked. */
async function fieldNote(page: Page, setting: string, within = '') {
  const field = page.locator(`${within} lcr-numeric-input[data-field="${setting}"]`.trim());
  return {
    message: ((await field.locator('.message').textContent()) ?? '').trim().replace(/\s+/g, ' '),
    marked: await field.locator('.box').evaluate((box) => box.classList.length > 1),
  };
}

describe('values outside the instrument, at their field', () => {
  it.each([
    {
      name: '20 V',
      field: 'Test signal level',
      text: '20',
      back: '1',
      setting: 'test_volt',
      says: /specified up to 10 V/,
    },
    {
      name: '1000 V',
      field: 'Test signal level',
      text: '1000',
      back: '1',
      setting: 'test_volt',
      says: /specified up to 10 V/,
    },
    {
      name: '1 mV',
      field: 'Test signal level',
      text: '1m',
      back: '1',
      setting: 'test_volt',
      says: /1 mV is not permitted here: it must lie from 10 mV to 10 V/,
    },
    {
      name: '15 MHz',
      field: 'Frequency',
      text: '15M',
      back: '1k',
      setting: 'freq',
      says: /QUORIN is specified up to 10 MHz/,
    },
    {
      name: '1 GΩ',
      field: 'Impedance |Z|',
      text: '1G',
      back: '1k',
      setting: 'imp',
      says: /impedance must lie from 100 mΩ to below 100 MΩ/,
    },
  ])(
    'flags $name at its field, on the impedance tab and the map tab',
    async ({ field, text, back, setting, says }) => {
      const { page, problems } = await openPage();
      await expect(fieldNote(page, setting)).resolves.toEqual({ message: '', marked: false });
      await page.getByLabel(field).fill(text);
      await expect.poll(async () => (await fieldNote(page, setting)).message).toMatch(says);
      expect((await fieldNote(page, setting)).marked).toBe(true);
      // The same reason is among the banner's: one wording.
      const reason = (await fieldNote(page, setting)).message;
      await expect(
        page.locator('#accuracy-figures').locator('..').locator('.banner').textContent(),
      ).resolves.toContain(reason);
      // The map's tab has no verdict banner of its own: its fields say it.
      await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
      await expect
        .poll(async () => (await fieldNote(page, setting, 'lcr-settings-panel[compact]')).message)
        .toBe(reason);
      // A value back within its span clears the note.
      await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
      await page.getByLabel(field).fill(back);
      await expect.poll(async () => (await fieldNote(page, setting)).message).toBe('');
      expect(problems).toEqual([]);
      await page.close();
    },
  );
});

describe('values outside the instrument on the component tab', () => {
  it('flags 20 V at the component tab’s own level field', async () => {
    const { page } = await openPage();
    await page.getByRole('tab', { name: 'Component values' }).click();
    const field = page.locator('lcr-numeric-input[data-field="component_test_volt"]');
    await page.getByLabel('Test signal level').fill('20');
    await expect
      .poll(async () => (await field.locator('.message').textContent())?.trim())
      .toBe('The test signal level is specified up to 10 V.');
    await page.getByLabel('Test signal level').fill('1');
    await expect.poll(async () => (await field.locator('.message').textContent())?.trim()).toBe('');
    await page.close();
  });
});

describe('figures that are not current', () => {
  // It holds the program's answers over HTTP; the static site's core answers in its worker,
  // where nothing can hold a call, so there the answer could come before the look.
  it.skipIf(!!process.env.LCR_SITE)(
    'marks the old figures pending while the answer for a new value is on its way',
    async () => {
      const { page } = await openPage();
      // Hold the answers back, so that the moment between edit and answer can be looked at.
      let release: () => void = () => {};
      const held = new Promise<void>((resolve) => (release = resolve));
      await page.route('**/api/assessment', async (route) => {
        await held;
        // A call still on its way when the test closes the page cannot go on: not a failure.
        await route.continue().catch(() => undefined);
      });
      await page.getByLabel('Test signal level').fill('2');
      const figures = page.locator('#accuracy-figures');
      await page.locator('#accuracy-figures[data-fresh="pending"]').waitFor();
      await expect(page.locator('.banner.updating').textContent()).resolves.toContain(
        'these figures are for the earlier settings',
      );
      // No verdict banner, green or other, stands over figures it is not for.
      await expect(page.locator('.banner[data-verdict="guaranteed"]').count()).resolves.toBe(0);
      await expect(figures.getAttribute('aria-busy')).resolves.toBe('true');
      const faded = await figure(page, 'accuracy', 'imp_acc').evaluate((dd) =>
        Number(getComputedStyle(dd).opacity),
      );
      expect(faded).toBeLessThan(1);
      await page.screenshot({ path: path.join(screenshotDir(), 'pending-1000x700-light.png') });
      release();
      await page.locator('#accuracy-figures[data-fresh="current"]').waitFor();
      await page.locator('.banner[data-verdict="guaranteed"]').waitFor();
      await expect(figures.getAttribute('aria-busy')).resolves.toBe('false');
      await page.unrouteAll({ behavior: 'ignoreErrors' });
      await page.close();
    },
  );

  it('marks every view stale after an invalid entry, and current again once corrected', async () => {
    const { page, problems } = await openPage({ width: 1500, height: 1005 });
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    const views = page.locator('lcr-map-panel, lcr-curves-panel');
    await expect
      .poll(() => views.evaluateAll((all) => all.map((v) => v.getAttribute('data-fresh'))))
      .toEqual(['current', 'current']);
    await page.getByLabel('Test signal level').fill('abc');
    await expect
      .poll(() => views.evaluateAll((all) => all.map((v) => v.getAttribute('data-fresh'))))
      .toEqual(['stale', 'stale']);
    const look = (what: 'opacity' | 'says') =>
      views
        .first()
        .evaluate(
          (v, w) =>
            w === 'opacity' ? getComputedStyle(v).opacity : getComputedStyle(v, '::after').content,
          what,
        );
    await expect.poll(() => look('opacity')).toBe('0.45');
    expect(await look('says')).toContain('Stale');
    await page.screenshot({ path: path.join(screenshotDir(), 'stale-map-1500x1005-light.png') });
    // Shown anew, the impedance tab has no figures for the invalid settings, and says why.
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await page.locator('#accuracy-figures[data-status="invalid"]').waitFor();
    await page.getByLabel('Test signal level').fill('1');
    await page.locator('#accuracy-figures[data-status="ok"][data-fresh="current"]').waitFor();
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await expect
      .poll(() => views.evaluateAll((all) => all.map((v) => v.getAttribute('data-fresh'))))
      .toEqual(['current', 'current']);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('draws the sign of every banner, stale included, in both themes', async () => {
    for (const colorScheme of ['light', 'dark'] as const) {
      const { page } = await program.open({ colorScheme });
      await expect.poll(() => figureText(page, 'imp_acc')).toMatch(/^± /);
      for (const [level, selector] of [
        ['1', '.banner.guaranteed'],
        ['1m', '.banner.level_not_permitted'],
        ['1x', '.banner.stale'],
      ] as const) {
        await page.getByLabel('Test signal level').fill(level);
        const sign = page.locator(`${selector} .sign svg path`).first();
        await sign.waitFor();
        const box = await sign.boundingBox();
        expect(box?.width ?? 0).toBeGreaterThan(4);
        expect(box?.height ?? 0).toBeGreaterThan(4);
        // Drawn in a colour of its own against the disc, not the disc's colour.
        const [stroke, disc] = await sign.evaluate((p) => [
          getComputedStyle(p).stroke,
          getComputedStyle(p.closest('.sign')!).backgroundColor,
        ]);
        expect(stroke).not.toBe(disc);
      }
      await page.close();
    }
  });
});

describe('figures that the data sheet does not stand behind', () => {
  it('de-emphasises figures under a banner that is not guaranteed', async () => {
    const { page } = await openPage();
    const weight = () =>
      figure(page, 'accuracy', 'abs_acc').evaluate((dd) => Number(getComputedStyle(dd).fontWeight));
    expect(await weight()).toBeGreaterThanOrEqual(600);
    await page.getByLabel('Test signal level').fill('1m');
    await page
      .locator('#accuracy-figures[data-verdict="level_not_permitted"][data-fresh="current"]')
      .waitFor();
    expect(await weight()).toBeLessThan(600);
    await page.close();
  });

  it('writes a tiny level’s figures as beyond 10⁶ %, within the layout', async () => {
    const { page, problems } = await openPage();
    await page.getByLabel('Test signal level').fill('1e-300');
    await page
      .locator('#accuracy-figures[data-verdict="beyond_meaning"][data-fresh="current"]')
      .waitFor();
    expect(await figureText(page, 'imp_acc')).toBe('beyond 10⁶ %');
    expect(await figureText(page, 'abs_acc')).toBe('beyond 10⁶ %');
    expect(await figureText(page, 'limits')).toBe('up to 3.009 × 10²⁹⁹ Ω (no lower limit)');
    const everything = await page
      .locator('lcr-accuracy-panel, lcr-breakdown-panel')
      .allTextContents();
    expect(everything.join(' ')).not.toMatch(/\d{12}|e\+\d/);
    // Nothing wider than its card.
    const overflow = await page
      .locator('lcr-accuracy-panel section')
      .evaluate((s) => s.scrollWidth - s.clientWidth);
    expect(overflow).toBeLessThanOrEqual(0);
    await page.screenshot({ path: path.join(screenshotDir(), 'tiny-level-1000x700-light.png') });
    expect(problems).toEqual([]);
    await page.close();
  });

  it('says what the phase, D and frequency mean in DC resistance mode', async () => {
    const { page } = await openPage();
    await page.getByRole('radio', { name: 'DC resistance' }).check();
    await page.locator('#dc-note').waitFor();
    await expect(page.locator('#dc-note').textContent()).resolves.toMatch(
      /no phase.*read as an angle.*frequency/s,
    );
    const [own, angle] = await Promise.all(
      ['abs_acc', 'abs_d'].map((name) =>
        figure(page, 'accuracy', name).evaluate((dd) => getComputedStyle(dd).fontWeight),
      ),
    );
    expect(Number(angle)).toBeLessThan(Number(own));
    await page.getByRole('radio', { name: 'AC', exact: true }).check();
    await expect.poll(() => page.locator('#dc-note').count()).toBe(0);
    await page.close();
  });
});

describe('one name and one precision per figure', () => {
  it('names the D figure alike and keeps every decimal on the impedance and component tabs', async () => {
    const { page } = await openPage();
    const names = async (list: string) =>
      (await page.locator(`#${list}-figures dt`).allTextContents()).map((t) =>
        t.trim().replace(/\s+/g, ' '),
      );
    expect(await names('accuracy')).toContain('Absolute D accuracy');
    // The default point's 0.15 % keeps the third decimal the service rounds to.
    expect(await figureText(page, 'imp_acc')).toBe('± 0.150 %');
    expect(await figureText(page, 'pha_acc')).toBe('± 0.08620 °');
    await page.getByRole('tab', { name: 'Component values' }).click();
    await page.locator('#component-figures[data-status="ok"]').waitFor();
    expect(await names('component')).toContain('Absolute D accuracy');
    expect(await names('component')).not.toContain('D accuracy');
    const abs = ((await figure(page, 'component', 'abs_acc').textContent()) ?? '').trim();
    expect(abs).toMatch(/^± \d+\.\d{3} %$/);
    await page.close();
  });
});

describe('the impedance tab’s report', () => {
  it('prints the settings, verdict, figures and steps, and copies the same figures', async () => {
    const { page, context } = await program.open({ width: 1500, height: 1005 });
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await expect.poll(() => figureText(page, 'imp_acc')).toMatch(/^± /);
    await page.getByLabel('Test signal level').fill('1m');
    await page.locator('#accuracy-figures[data-verdict="level_not_permitted"]').waitFor();
    const shown = await figureText(page, 'pha_acc');
    const panel = page.locator('lcr-accuracy-panel');
    await panel.getByRole('button', { name: 'Copy' }).click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    expect(copied).toContain('Impedance accuracy report');
    expect(copied).toMatch(/^Made \d{4}-\d\d-\d\dT.* by lcr-accuracy /m);
    expect(copied).toContain(`Phase measurement accuracy  ${shown}`);
    expect(copied).toContain('Verdict: Test signal level not permitted here');
    await page.evaluate(() => {
      globalThis.print = () => undefined;
    });
    await panel.getByRole('button', { name: 'Print' }).click();
    await page.emulateMedia({ media: 'print' });
    const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-print-'));
    const pdf = path.join(dir, 'impedance.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    expect(text).toContain('Impedance accuracy report');
    expect(text).toMatch(
      /Made \d{4}-\d\d-\d\dT\d\d:\d\d[+-]\d\d:\d\d by lcr-accuracy \d+\.\d+\.\d+/,
    );
    expect(text).toContain('Test signal level not permitted here');
    expect(text).toContain(shown);
    expect(text).toContain('How the accuracy is calculated');
    // No control of the page on paper.
    expect(text).not.toContain('Reset settings');
    expect(text).not.toContain('Export JSON');
    execFileSync('pdftoppm', [
      '-png',
      '-r',
      '60',
      '-f',
      '1',
      '-l',
      '1',
      '-singlefile',
      pdf,
      path.join(screenshotDir(), 'impedance-print-report'),
    ]);
    await context.close();
  });

  it('prints the report on Ctrl+P too, not the screen', async () => {
    const { page } = await openPage();
    await page.getByLabel('Test signal level').fill('1m');
    await page.locator('#accuracy-figures[data-verdict="level_not_permitted"]').waitFor();
    // What the browser does on Ctrl+P: beforeprint, then the print layout.
    await page.evaluate(() => globalThis.dispatchEvent(new Event('beforeprint')));
    await page.emulateMedia({ media: 'print' });
    const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-print-'));
    const pdf = path.join(dir, 'ctrl-p.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    expect(text).toContain('Impedance accuracy report');
    expect(text).toContain('Test signal level not permitted here');
    expect(text).not.toContain('Reset settings');
    await page.close();
  });
});
