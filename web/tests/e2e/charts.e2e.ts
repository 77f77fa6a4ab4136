// SPDX-License-Identifier: MIT
// The accuracy curves at both window sizes and themes: room for the plot, labelled and titled
// axes, every decade ticked, the operating point only inside the plot, an empty chart that says
// why.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import path from 'node:path';

import { figure, screenshotDir, usePage } from './harness';

const program = usePage();

const DECADES = ['1 Hz', '10 Hz', '100 Hz', '1 kHz', '10 kHz', '100 kHz', '1 MHz', '10 MHz'];

async function openCurves(width: number, height: number, colorScheme: 'light' | 'dark') {
  const opened = await program.open({ width, height, colorScheme });
  await opened.page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
  return opened;
}

/** The data the chart's last draw left on its host, once it has labels. */
async function drawn(page: Page, id: 'frequency-chart' | 'level-chart') {
  const host = page.locator(`#${id}`);
  await expect.poll(() => host.getAttribute('data-x-labels')).toBeTruthy();
  return host.evaluate((e) => ({ ...(e as HTMLElement).dataset }));
}

async function enter(page: Page, label: string, text: string) {
  const field = page.getByLabel(label, { exact: true });
  await field.fill(text);
  await field.press('Enter');
}

describe('the accuracy curves', () => {
  for (const [width, height, colorScheme] of [
    [1000, 700, 'light'],
    [1000, 700, 'dark'],
    [1500, 1005, 'light'],
    [1500, 1005, 'dark'],
  ] as const) {
    it(`read at ${width} × ${height} in the ${colorScheme} theme`, async () => {
      const { page, problems } = await openCurves(width, height, colorScheme);
      for (const id of ['frequency-chart', 'level-chart'] as const) {
        const d = await drawn(page, id);
        expect(Number(d['plotHeight'])).toBeGreaterThanOrEqual(200);
        expect(d['yTitle']).toBe('Absolute accuracy (%)');
        expect(d['xTitle']).toBe(
          id === 'frequency-chart' ? 'Frequency (Hz)' : 'Test signal level (V)',
        );
        // 0.1 % to 10 % at the default point: three decades labelled at least.
        expect(d['yLabels']?.split('|').length).toBeGreaterThanOrEqual(3);
      }
      const f = await drawn(page, 'frequency-chart');
      // A tick at every decade; where they lie close, every other one labelled, never fewer.
      expect(f['xTicks']).toBe(String(DECADES.length));
      const labels = f['xLabels']?.split('|') ?? [];
      expect(labels.length).toBeGreaterThanOrEqual(DECADES.length / 2);
      expect(DECADES).toEqual(expect.arrayContaining(labels));
      if (width === 1000) expect(labels).toEqual(DECADES);
      expect(problems).toEqual([]);
      await page.close();
    });
  }

  it('draws the operating point only inside the plot', async () => {
    const { page } = await openCurves(1000, 700, 'light');
    expect((await drawn(page, 'level-chart'))['marker']).toBe('drawn');
    // 20 V lies beyond the level axis (1 mV to 10 V): no line, on the axis or beside it.
    await enter(page, 'Test signal level', '20');
    await expect.poll(() => page.locator('#level-chart').getAttribute('data-marker')).toBe('none');
    expect((await drawn(page, 'frequency-chart'))['marker']).toBe('drawn');
    await page.close();
  });

  it('says in one line why a chart has no figures', async () => {
    const { page } = await openCurves(1000, 700, 'light');
    await drawn(page, 'level-chart');
    expect(await page.locator('.charts .empty').count()).toBe(0);
    // 1 µH at 1 kHz is 6.28 mΩ: below every range of the 100 Ω source, at any level.
    await page.getByRole('radio', { name: 'Inductor' }).check();
    await enter(page, 'Inductance', '1u');
    const empty = page.locator('.charts .empty');
    await expect.poll(() => empty.count()).toBe(1);
    const text = (await empty.textContent()) ?? '';
    expect(text).toMatch(/^No figures at any level: .*100 mΩ/);
    // The frequency curve of the inductor has figures, so its chart says nothing.
    expect(await page.locator('#frequency-chart ~ .empty').count()).toBe(0);
    await page.close();
  });
});

describe('the cursor over the curves', () => {
  it('reads the curve under the pointer, on the plot only, and forgets it off the chart', async () => {
    const { page, problems } = await openCurves(1000, 700, 'dark');
    await drawn(page, 'frequency-chart');
    const readout = page.locator('#frequency-readout');
    const over = page.locator('#frequency-chart .u-over');
    await over.scrollIntoViewIfNeeded();
    const plot = (await over.boundingBox())!;
    // At a third of the plot (about 200 Hz) every curve of the 100 Ω source has a figure.
    await page.mouse.move(plot.x + plot.width / 3, plot.y + plot.height / 2);
    await expect
      .poll(() => readout.textContent())
      .toMatch(/^(QUORIN|PELKAR) 100 Ω at \d+ Hz: ± \d+\.\d{3} %, guaranteed, range 1 kΩ$/);
    // The crosshair and the mark, where they show, lie on the plot.
    for (const part of ['.u-cursor-x', '.u-cursor-y', '.curve-mark']) {
      const box = await page.locator(`#frequency-chart ${part}`).boundingBox();
      expect(box, part).not.toBeNull();
      expect(box!.x).toBeGreaterThanOrEqual(plot.x - 0.5);
      expect(box!.y).toBeGreaterThanOrEqual(plot.y - 0.5);
      expect(box!.x + box!.width).toBeLessThanOrEqual(plot.x + plot.width + 0.5);
      expect(box!.y + box!.height).toBeLessThanOrEqual(plot.y + plot.height + 0.5);
    }
    await page.mouse.move(plot.x + plot.width / 3, plot.y - 60);
    await expect.poll(() => readout.textContent()).toBe('');
    expect(problems).toEqual([]);
    await page.close();
  });

  it('moves with the keys from the operating point, each figure the calculation’s', async () => {
    const { page, problems } = await openCurves(1500, 1005, 'light');
    await drawn(page, 'frequency-chart');
    const chart = page.locator('#frequency-chart');
    const readout = page.locator('#frequency-readout');
    await chart.focus();
    // 121 points from 1 Hz to 20 MHz: the one nearest 1 kHz is 958 Hz, ten on is 3.89 kHz.
    for (const [key, text] of [
      // The first key moves from the operating point, as on the map.
      ['ArrowRight', /^QUORIN 100 Ω at 1\.1 kHz: /],
      ['ArrowLeft', /^QUORIN 100 Ω at 958 Hz: (± 0\.\d{3} %), guaranteed, range 1 kΩ$/],
      ['Shift+ArrowRight', /^QUORIN 100 Ω at 3\.89 kHz: (± 0\.\d{3} %), guaranteed, range 1 kΩ$/],
      // The 10 Ω source has no range that holds 1 kΩ.
      ['ArrowUp', /^QUORIN 10 Ω at 3\.89 kHz: no accuracy statement$/],
      ['ArrowUp', /^PELKAR 100 Ω at 3\.89 kHz: (± 0\.\d{3} %), guaranteed, range 1 kΩ$/],
      ['Escape', /^$/],
    ] as const) {
      await chart.press(key);
      await expect.poll(() => readout.textContent()).toMatch(text);
    }
    // The read-out's figure at 3.89 kHz is what the calculation answers there.
    await chart.press('ArrowRight');
    await chart.press('Shift+ArrowRight');
    const read = /: (± \S+ %)/.exec((await readout.textContent()) ?? '')?.[1];
    await enter(page, 'Frequency', '3.89k');
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect
      .poll(async () => (await figure(page, 'accuracy', 'abs_acc').textContent())?.trim())
      .toBe(read);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('starts the level chart’s cursor at the point itself and keeps it as the pointer leaves', async () => {
    const { page } = await openCurves(1000, 700, 'light');
    await drawn(page, 'level-chart');
    const chart = page.locator('#level-chart');
    const readout = page.locator('#level-readout');
    await chart.focus();
    await chart.press('ArrowRight');
    await chart.press('ArrowLeft');
    // 1 mV to 10 V in 121 points: 1 V is one of them, read as the point itself is assessed.
    await expect
      .poll(() => readout.textContent())
      .toMatch(/^QUORIN 100 Ω at 1 V: ± 0\.\d{3} %, guaranteed, range 1 kΩ$/);
    const own = (await page.locator('#comparison td').first().textContent()) ?? '';
    const read = /: (± \S+ %)/.exec((await readout.textContent()) ?? '')?.[1];
    expect(own).toContain(`QUORIN 100 Ω: ${read}`);
    await chart.press('End');
    await expect.poll(() => readout.textContent()).toMatch(/^QUORIN 100 Ω at 10 V: /);
    // The pointer leaving the chart (or the page scrolled under it) leaves the keys' cursor.
    const plot = (await page.locator('#level-chart .u-over').boundingBox())!;
    await page.mouse.move(plot.x + plot.width / 2, plot.y + plot.height / 2);
    await chart.press('Home');
    await expect.poll(() => readout.textContent()).toMatch(/^QUORIN 100 Ω at 1 mV: /);
    await page.mouse.move(plot.x + plot.width / 2, plot.y + plot.height + 80);
    await page.waitForTimeout(200);
    expect(await readout.textContent()).toMatch(/^QUORIN 100 Ω at 1 mV: /);
    await chart.press('Escape');
    await expect.poll(() => readout.textContent()).toBe('');
    await page.close();
  });

  it('keeps the keys to the points a zoomed chart shows', async () => {
    const { page } = await openCurves(1500, 1005, 'light');
    await drawn(page, 'frequency-chart');
    const plot = (await page.locator('#frequency-chart .u-over').boundingBox())!;
    // Dragged over about 100 Hz to 30 kHz.
    await page.mouse.move(plot.x + plot.width * 0.3, plot.y + 50);
    await page.mouse.down();
    await page.mouse.move(plot.x + plot.width * 0.6, plot.y + 50, { steps: 5 });
    await page.mouse.up();
    await page.mouse.move(0, 0);
    const chart = page.locator('#frequency-chart');
    const readout = page.locator('#frequency-readout');
    const at = async () => /at (\S+ k?Hz):/.exec((await readout.textContent()) ?? '')?.[1];
    await chart.focus();
    await chart.press('End');
    await expect.poll(at).toMatch(/ kHz$/);
    // The last point it shows, not 20 MHz.
    const last = await at();
    await chart.press('ArrowRight');
    await expect.poll(at).toBe(last);
    await chart.press('Home');
    await expect.poll(at).toMatch(/^\d+ Hz$/);
    expect(Number((await at())?.split(' ')[0])).toBeGreaterThan(10);
    await page.close();
  });

  it('names the range of each point along an inductor’s curve', async () => {
    const { page } = await openCurves(1000, 700, 'light');
    // 159.2 mH from 1 kΩ at 1 kHz: |Z| in ohms is about the frequency in hertz.
    await page.getByRole('radio', { name: 'Inductor' }).check();
    await drawn(page, 'frequency-chart');
    const chart = page.locator('#frequency-chart');
    const readout = page.locator('#frequency-readout');
    await chart.focus();
    // The ranges by the data sheet, each from its low end up: the last that |Z| reaches.
    const lows: Array<[number, string]> = [
      [270, '300 Ω'],
      [900, '1 kΩ'],
      [2700, '3 kΩ'],
      [9000, '10 kΩ'],
      [27000, '30 kΩ'],
    ];
    const seen = new Set<string>();
    for (const key of ['ArrowLeft', 'ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowRight']) {
      const before = await readout.textContent();
      await chart.press(key);
      await expect.poll(() => readout.textContent()).not.toBe(before);
      const text = (await readout.textContent()) ?? '';
      const [, value, prefix, range] =
        /^QUORIN 100 Ω at ([\d.]+) (k?)Hz: .*, range (.+)$/.exec(text) ?? [];
      expect(range, text).toBeDefined();
      const z = Number(value) * (prefix === 'k' ? 1e3 : 1);
      expect(range).toBe(lows.filter(([low]) => low <= z).at(-1)?.[1]);
      seen.add(range!);
    }
    // From 833 Hz to 13.7 kHz: four ranges crossed.
    expect(seen.size).toBe(4);
    await page.close();
  });
});

// The instrument's measurement ranges by source, as its data sheet lists them.
const RANGES = {
  '100 Ω': ['3 Ω', '10 Ω', '100 Ω', '300 Ω', '1 kΩ', '3 kΩ', '10 kΩ', '30 kΩ', '100 kΩ', '300 kΩ'],
  '10 Ω': ['300 mΩ', '1 Ω', '10 Ω', '30 Ω'],
} as const;
const RANGES_100 = [...RANGES['100 Ω'], '1 MΩ', '3 MΩ', '10 MΩ', '30 MΩ'];

describe('the accuracy map', () => {
  for (const [width, height, source, names] of [
    [1000, 700, '100 Ω', RANGES_100],
    [1000, 700, '10 Ω', RANGES['10 Ω']],
    [1500, 1005, '100 Ω', RANGES_100],
  ] as const) {
    it(`names every range of the ${source} source apart in its margin at ${width} × ${height}`, async () => {
      const { page, problems } = await openCurves(width, height, 'light');
      if (source !== '100 Ω') await page.getByRole('radio', { name: source, exact: true }).check();
      const canvas = page.locator('#accuracy-map');
      const placed = async () =>
        JSON.parse((await canvas.getAttribute('data-ranges')) ?? '[]') as Array<{
          text: string;
          x: number;
          y: number;
          w: number;
          h: number;
        }>;
      await expect.poll(async () => (await placed()).map((n) => n.text)).toEqual(names);
      const boxes = await placed();
      const size = await canvas.evaluate((c) => ({ w: c.clientWidth, h: c.clientHeight }));
      boxes.forEach((a, i) => {
        expect(a.x + a.w).toBeLessThanOrEqual(size.w);
        expect(a.y).toBeGreaterThanOrEqual(0);
        expect(a.y + a.h).toBeLessThanOrEqual(size.h);
        for (const b of boxes.slice(i + 1)) {
          const apart = a.y + a.h <= b.y || b.y + b.h <= a.y;
          expect(apart, `${a.text} and ${b.text}`).toBe(true);
        }
      });
      expect(problems).toEqual([]);
      await page.close();
    });
  }

  it('shows the phase or the D accuracy in place of |Z|', async () => {
    const { page, problems } = await openCurves(1000, 700, 'light');
    const summary = page.locator('#map-summary');
    const legend = page.locator('ul.legend');
    await expect.poll(() => summary.textContent()).toMatch(/^Absolute impedance accuracy over/);
    for (const [choice, name, first] of [
      ['Phase', 'phase', 'below 0.05°'],
      ['D', 'D', 'below 0.001'],
      ['|Z|', 'impedance', 'below 0.1 %'],
    ] as const) {
      await page.getByRole('radio', { name: choice, exact: true }).check();
      await expect
        .poll(() => summary.textContent())
        .toMatch(new RegExp(`^Absolute ${name} accuracy over .* in \\d+ %`));
      expect(await legend.locator('li').first().textContent()).toBe(first);
    }
    // The cell under the point reads all three figures, whichever is drawn.
    expect(await summary.textContent()).toMatch(
      /± 0\.\d+ % absolute, ± 0\.\d+ °, D ± 0\.\d+; guaranteed/,
    );
    expect(problems).toEqual([]);
    await page.close();
  });

  // Each cell at its decade itself: QUORIN's 10 MHz column has figures (1 kΩ reads 10.127 %
  // there), where the map's nearest column, 10.16 MHz, lies past its tables.
  for (const colorScheme of ['light', 'dark'] as const) {
    it(`tables the decades at their own points in the ${colorScheme} theme`, async () => {
      const { page, problems } = await openCurves(1000, 700, colorScheme);
      await page.getByText('Map as a table').click();
      const table = page.locator('lcr-map-panel table');
      const trimmed = (texts: string[]) => texts.map((t) => t.replace(/\s+/g, ' ').trim());
      await table.locator('td').first().waitFor();
      expect(trimmed(await table.locator('tr').first().locator('th').allTextContents())).toEqual([
        '|Z| \\ f',
        ...DECADES,
      ]);
      const rows = trimmed(await table.locator('tr th[scope="row"]').allTextContents());
      expect(rows[0]).toBe('1 GΩ');
      expect(rows.at(-1)).toBe('1 mΩ');
      const row = table.locator('tr').nth(1 + rows.indexOf('1 kΩ'));
      const cells = trimmed(await row.locator('td').allTextContents());
      expect(cells[DECADES.indexOf('10 MHz')]).toBe('10.1');
      await table.scrollIntoViewIfNeeded();
      await table.screenshot({ path: path.join(screenshotDir(), `map-table-${colorScheme}.png`) });
      // The same point through calculation, as the accuracy figures read it.
      await enter(page, 'Frequency', '10M');
      await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
      const abs = figure(page, 'accuracy', 'abs_acc');
      await expect.poll(() => abs.textContent()).toMatch(/± \d/);
      const value = Number(/± ([\d.]+) %/.exec((await abs.textContent()) ?? '')?.[1]);
      expect(value).toBeCloseTo(10.127, 3);
      expect(cells[DECADES.indexOf('10 MHz')]).toBe(String(Number(value.toPrecision(3))));
      expect(problems).toEqual([]);
      await page.close();
    });
  }
});
