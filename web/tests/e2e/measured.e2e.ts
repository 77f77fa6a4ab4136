// SPDX-License-Identifier: MIT
// Measured files on the map tab in Chromium against the real program: a sweep's curve, band and
// points outside guarantee, its path on the map, the mapping dialog, a lot's histogram, print.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { screenshotDir, usePage } from './harness';

const program = usePage();
const dir = mkdtempSync(path.join(os.tmpdir(), 'lcr-measured-'));

/** |Z| and θ of a 1 µH inductor with 0.2 Ω in series at f, worked out here. */
function inductor(f: number): { z: number; theta: number } {
  const x = 2 * Math.PI * f * 1e-6;
  return { z: Math.hypot(0.2, x), theta: (Math.atan2(x, 0.2) * 180) / Math.PI };
}

/** 201 points from 100 Hz to 100 MHz, log-spaced: the top decades lie beyond the instrument. */
const FREQUENCIES = Array.from({ length: 201 }, (_, i) => 100 * 10 ** ((6 * i) / 200));

function write(name: string, text: string): string {
  const file = path.join(dir, name);
  writeFileSync(file, text);
  return file;
}

const sweepFile = write(
  'inductor-1uH.csv',
  'Frequency (Hz),|Z| (ohm),theta (deg)\n' +
    FREQUENCIES.map((f) => {
      const { z, theta } = inductor(f);
      return `${f},${z},${theta}`;
    }).join('\n') +
    '\n',
);

async function openMap(
  options: { width?: number; height?: number; colorScheme?: 'light' | 'dark' } = {},
) {
  const opened = await program.open({ ...options, acceptDownloads: true });
  await opened.page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
  await opened.page.getByRole('button', { name: 'Open file…' }).waitFor();
  return opened;
}

async function load(page: Page, file: string) {
  await page.getByLabel('Measured file').setInputFiles(file);
  await page.locator('#measured-status strong').waitFor();
}

/** A direct calculation at a point with the page's default settings but the point's |Z| and f. */
async function calculation(page: Page, z: number, f: number) {
  return page.evaluate(
    async ([imp, freq]) =>
      (
        globalThis as unknown as {
          lcrBridge: { callJson(op: string, args: unknown[]): Promise<unknown> };
        }
      ).lcrBridge.callJson('calculation', [
        'QUORIN',
        '100R',
        imp,
        freq,
        1,
        'medium',
        '0m',
        'Off',
        'AC',
        23,
      ]),
    [z, f] as const,
  ) as Promise<Record<string, number | string>>;
}

describe('a measured sweep', () => {
  it('loads a 1 µH sweep of 201 points in two actions and shows its band and outside points', async () => {
    const { page, problems, context } = await openMap({ width: 1500, height: 1005 });
    await load(page, sweepFile);
    const status = page.locator('#measured-status');
    await expect.poll(() => status.textContent()).toMatch(/201 points/);
    // The instrument ends at 10 MHz: every point above it, at least, lies outside.
    const beyond = FREQUENCIES.filter((f) => f > 1e7).length;
    const outside = Number(
      await page.locator('#measured-status [data-outside]').getAttribute('data-outside'),
    );
    expect(outside).toBeGreaterThanOrEqual(beyond);
    expect(outside).toBeLessThan(201);
    const chart = page.locator('lcr-measured-chart');
    await expect.poll(() => chart.locator('#measured-chart canvas').count()).toBeGreaterThan(0);
    expect(await chart.locator('#measured-caption').textContent()).toMatch(
      new RegExp(`${outside} of 201 outside guarantee`),
    );
    // Its path over the map, every point of it; gone with the file.
    const map = page.locator('lcr-map-panel canvas');
    await expect.poll(() => map.getAttribute('data-trajectory')).toBe('201');
    await page.screenshot({ path: path.join(screenshotDir(), 'measured-sweep-1500-light.png') });
    await page.getByRole('button', { name: 'Clear' }).click();
    await expect.poll(() => map.getAttribute('data-trajectory')).toBe('0');
    await expect
      .poll(() => page.locator('lcr-curves-panel #level-chart canvas').isVisible())
      .toBe(true);
    expect(problems).toEqual([]);
    await context.close();
  });

  it('answers the file anew when the settings change', async () => {
    const { page, context } = await openMap();
    await load(page, sweepFile);
    const outside = async () =>
      Number(await page.locator('#measured-status [data-outside]').getAttribute('data-outside'));
    const quorin = await outside();
    // PELKAR's 100 Ω accuracy rows end at 300 kHz, QUORIN's at 10 MHz.
    await page.getByRole('radio', { name: 'PELKAR' }).check();
    const beyond = FREQUENCIES.filter((f) => f > 3e5).length;
    await expect.poll(outside).toBeGreaterThanOrEqual(beyond);
    expect(await outside()).toBeGreaterThan(quorin);
    await context.close();
  });

  it('gives each point the figures of a direct calculation at its |Z| and f', async () => {
    const { page, context } = await openMap();
    await load(page, sweepFile);
    await page.getByText('Points as a table, report and exports').click();
    for (const i of [0, 100, 150]) {
      const f = FREQUENCIES[i]!;
      const { z } = inductor(f);
      const record = await calculation(page, z, f);
      const row = page.locator(`#measured-points tr[data-line="${i + 2}"]`);
      const abs = (await row.locator('[data-figure="abs_acc"]').textContent())?.trim();
      // The service rounds to three decimals; the page shows all three.
      expect(abs).toBe(`± ${Number(record.abs_acc).toFixed(3)} %`);
    }
    await context.close();
  });

  it('reads columns set by hand in the mapping dialog', async () => {
    const { page, context } = await openMap();
    // A script's file: semicolons, a decimal comma, the frequency in kHz but headed "a".
    const file = write('hand.csv', 'a;Z;Status\n1;2,5;OK\n10;3;OK\n');
    await load(page, file);
    const status = page.locator('#measured-status');
    await expect.poll(() => status.textContent()).toMatch(/none gives the frequency/);
    await page.getByRole('button', { name: 'Columns…' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Meaning of column 1').selectOption('frequency');
    await dialog.getByLabel('Unit of column 1').fill('kHz');
    await dialog.getByLabel('Meaning of column 2').selectOption('|Z|');
    await page.screenshot({ path: path.join(screenshotDir(), 'measured-mapping-dialog.png') });
    await dialog.getByRole('button', { name: 'Read again' }).click();
    await expect.poll(() => status.textContent()).toMatch(/2 points/);
    await page.getByText('Points as a table, report and exports').click();
    const first = page.locator('#measured-points tr[data-line="2"] td');
    expect(await first.nth(1).textContent()).toBe('1 kHz');
    expect(await first.nth(2).textContent()).toBe('2.5 Ω');
    const second = page.locator('#measured-points tr[data-line="3"] td');
    expect(await second.nth(1).textContent()).toBe('10 kHz');
    await context.close();
  });
});

describe('a sweep as a part', () => {
  it('gives the inductor its Ls band, which holds the 1 µH the file was made from', async () => {
    const { page, context } = await openMap({ width: 1500, height: 1005 });
    await load(page, sweepFile);
    await page.getByRole('button', { name: 'Columns…' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Part', { exact: true }).selectOption('inductor');
    await dialog.getByRole('button', { name: 'Read again' }).click();
    const quantity = page.locator('lcr-measured-chart').getByLabel('Measured quantity');
    await expect.poll(() => quantity.locator('option').allTextContents()).toContain('Ls');
    await quantity.selectOption('Ls');
    await expect
      .poll(() => page.locator('lcr-measured-chart #measured-caption').textContent())
      .toMatch(/Measured Ls and the band/);
    await page
      .locator('lcr-measured-chart')
      .screenshot({ path: path.join(screenshotDir(), 'measured-sweep-ls.png') });
    await page.getByText('Points as a table, report and exports').click();
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export JSON' }).click();
    const saved = JSON.parse(readFileSync(await (await download).path(), 'utf8')) as {
      answer: {
        points: Array<{ verdict: string; quantities: { Ls: { lower: number; upper: number } } }>;
      };
    };
    const guaranteed = saved.answer.points.filter((p) => p.verdict === 'guaranteed');
    const resolved = guaranteed.filter((p) => 'lower' in p.quantities.Ls);
    expect(resolved.length).toBeGreaterThan(50);
    for (const p of resolved) {
      expect(p.quantities.Ls.lower).toBeLessThan(1e-6);
      expect(p.quantities.Ls.upper).toBeGreaterThan(1e-6);
    }
    await context.close();
  });

  it('takes a dropped Touchstone file and reads |Z| as an independent conversion', async () => {
    const { page, context } = await openMap();
    // Version 1, Z in RI normalised to 50 Ω: z = 0.2 + j·0.4 is 10 + j20 Ω.
    const text = '! a capacitor-like part\n# kHz Z RI R 50\n1 0.2 0.4\n10 0.2 -0.4\n';
    const handle = await page.evaluateHandle((body) => {
      const data = new DataTransfer();
      data.items.add(new File([body], 'part.z1p'));
      return data;
    }, text);
    await page
      .locator('lcr-measured-panel section')
      .dispatchEvent('drop', { dataTransfer: handle });
    await expect.poll(() => page.locator('#measured-status').textContent()).toMatch(/2 points/);
    await page.getByText('Points as a table, report and exports').click();
    const cells = page.locator('#measured-points tr[data-line="3"] td');
    const z = Math.hypot(10, 20);
    const theta = (Math.atan2(20, 10) * 180) / Math.PI;
    expect(await cells.nth(1).textContent()).toBe('1 kHz');
    expect(await cells.nth(2).textContent()).toBe(`${z.toPrecision(5)} Ω`);
    expect(await cells.nth(3).textContent()).toBe(`${theta.toFixed(3)}°`);
    const second = page.locator('#measured-points tr[data-line="4"] td');
    expect(await second.nth(3).textContent()).toBe(`${(-theta).toFixed(3)}°`);
    await context.close();
  });
});

describe('the measured report', () => {
  it('prints the sweep with its curve and points, and exports every point', async () => {
    const { page, context } = await openMap({ width: 1500, height: 1005 });
    await load(page, sweepFile);
    await page.getByText('Points as a table, report and exports').click();
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export JSON' }).click();
    const saved = await (await download).path();
    const json = JSON.parse(readFileSync(saved, 'utf8')) as {
      answer: { points: Array<{ line: number }> };
    };
    expect(json.answer.points).toHaveLength(201);
    expect(json.answer.points[200]?.line).toBe(202);
    await page.evaluate(() => {
      (globalThis as unknown as { printed: number }).printed = 0;
      globalThis.print = () => void ++(globalThis as unknown as { printed: number }).printed;
    });
    await page.getByRole('button', { name: 'Print' }).click();
    await expect
      .poll(() => page.evaluate(() => (globalThis as unknown as { printed: number }).printed))
      .toBe(1);
    await page.emulateMedia({ media: 'print' });
    const pdf = path.join(dir, 'measured.pdf');
    writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
    const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
    expect(text).toContain('Measured sweep: inductor-1uH.csv');
    expect(text).toMatch(/\d+ of 201 points outside the guaranteed zone/);
    expect(text).toContain('The measured curve and its band');
    expect(text).toMatch(/100 Hz \(line 2\)/);
    const png = path.join(screenshotDir(), 'measured-print');
    execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, png]);
    expect(existsSync(`${png}.png`)).toBe(true);
    await context.close();
  });
  it.each(['light', 'dark'] as const)(
    'prints a lot with its histogram and limits, dark on white in the %s theme',
    async (colorScheme) => {
      const { page, context } = await openMap({ width: 1500, height: 1005, colorScheme });
      const lines = ['Part,Nominal,Tolerance (%),Reading'];
      for (let i = 0; i < 300; i++) {
        lines.push(`C${i},100nF,1,${(100 * (1 + 0.02 * Math.sin(i * 1.7))).toFixed(4)}nF`);
      }
      await load(page, write('reel-300.csv', `${lines.join('\n')}\n`));
      await page.getByText('Parts as a table, report and exports').click();
      await page.evaluate(() => {
        globalThis.print = () => undefined;
      });
      await page.getByRole('button', { name: 'Print' }).click();
      // Hidden on the screen, so found by its role's attribute rather than by role.
      const printed = page.locator('#print-report');
      const histogram = printed.locator('svg[role="img"][aria-label="Histogram of the readings"]');
      await histogram.waitFor({ state: 'attached' });
      expect(await printed.locator('rect.bin').count()).toBe(30);
      expect(await printed.locator('line.tolerance').count()).toBe(2);
      expect(await printed.locator('line.acceptance').count()).toBe(2);
      // The axis labels in the light theme's text colour: the dark one is near white.
      const labelColour = await printed
        .locator('svg text')
        .first()
        .evaluate((t) => getComputedStyle(t).fill);
      expect(labelColour).toBe('rgb(21, 26, 35)');
      const pdf = path.join(dir, `lot-${colorScheme}.pdf`);
      writeFileSync(pdf, await page.pdf({ format: 'A4', preferCSSPageSize: true }));
      const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
      expect(text).toContain('Lot of parts: reel-300.csv');
      expect(text).toContain('The readings, the tolerance and the acceptance limits');
      expect(text).toMatch(/Readings of 300 parts: \d+ pass, \d+ fail, \d+ undetermined/);
      expect(text).toMatch(/98\.9 nF +100 nF +101\.1 nF/);
      const info = execFileSync('pdfinfo', [pdf]).toString();
      const last = /Pages:\s+(\d+)/.exec(info)?.[1] ?? '1';
      const png = path.join(screenshotDir(), `measured-lot-print-${colorScheme}`);
      execFileSync('pdftoppm', [
        '-png',
        '-r',
        '60',
        '-f',
        last,
        '-l',
        last,
        '-singlefile',
        pdf,
        png,
      ]);
      expect(existsSync(`${png}.png`)).toBe(true);
      await context.close();
    },
  );
});

describe('the measured views', () => {
  it.each([
    { width: 1500, height: 1005, colorScheme: 'light' as const },
    { width: 1500, height: 1005, colorScheme: 'dark' as const },
    { width: 1000, height: 700, colorScheme: 'light' as const },
    { width: 1000, height: 700, colorScheme: 'dark' as const },
  ])('fit $width × $height in the $colorScheme theme', async ({ width, height, colorScheme }) => {
    const { page, problems, context } = await openMap({ width, height, colorScheme });
    await load(page, sweepFile);
    const chart = page.locator('lcr-measured-chart #measured-chart');
    await expect.poll(() => chart.locator('canvas').count()).toBeGreaterThan(0);
    await page.screenshot({
      path: path.join(screenshotDir(), `measured-sweep-${width}-${colorScheme}.png`),
    });
    // In view (scrolled to, in the smaller window), and big enough to read.
    await chart.scrollIntoViewIfNeeded();
    const box = await chart.boundingBox();
    expect(box && box.y >= 0 && box.y + box.height <= height).toBe(true);
    expect(box && box.width >= 200 && box.height >= 80).toBe(true);
    expect(problems).toEqual([]);
    await context.close();
  });
});

describe('a lot of parts', () => {
  it('judges 10 000 parts and shows the histogram with its limits and the counts', async () => {
    const { page, problems, context } = await openMap({ width: 1500, height: 1005 });
    const lines = ['Part,Nominal,Tolerance (%),Reading'];
    for (let i = 0; i < 10000; i++) {
      // Readings spread about 100 nF, ± 2 %, some beyond ± 1 %.
      const reading = 100 * (1 + 0.02 * Math.sin(i * 1.7));
      lines.push(`C${i},100nF,1,${reading.toFixed(4)}nF`);
    }
    await load(page, write('reel.csv', `${lines.join('\n')}\n`));
    const status = page.locator('#measured-status');
    await expect.poll(() => status.textContent()).toMatch(/10000 parts/);
    const bins = page.locator('lcr-measured-chart rect.bin');
    await expect.poll(() => bins.count()).toBe(30);
    const counted = await bins.evaluateAll((rects) =>
      rects.reduce((n, r) => n + Number(r.getAttribute('data-count')), 0),
    );
    expect(counted).toBe(10000);
    await page.screenshot({ path: path.join(screenshotDir(), 'measured-lot-1500-light.png') });
    await page
      .locator('lcr-measured-chart')
      .screenshot({ path: path.join(screenshotDir(), 'measured-lot-histogram.png') });
    // Sent in pieces, numbered as in the whole file.
    await page.getByText('Parts as a table, report and exports').click();
    expect(
      await page.locator('#measured-points tr[data-line]').first().getAttribute('data-line'),
    ).toBe('2');
    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export JSON' }).click();
    const saved = JSON.parse(readFileSync(await (await download).path(), 'utf8')) as {
      answer: { parts: Array<{ line: number; id: string }>; counts: { parts: number } };
    };
    expect(saved.answer.counts.parts).toBe(10000);
    expect(saved.answer.parts.map((p) => p.line)).toEqual(
      Array.from({ length: 10000 }, (_, i) => i + 2),
    );
    expect(await page.locator('lcr-measured-chart line.tolerance').count()).toBe(2);
    expect(await page.locator('lcr-measured-chart line.acceptance').count()).toBe(2);
    expect(problems).toEqual([]);
    await context.close();
  });
});
