// SPDX-License-Identifier: MIT
// The calculator page in Chromium against the real program's browser back-end.
import path from 'node:path';

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { figure, onCall, screenshotDir, usePage } from './harness';

const program = usePage();

async function openPage(
  options: { colorScheme?: 'light' | 'dark'; width?: number; height?: number } = {},
) {
  const { page, problems } = await program.open({ ...options, consoleErrors: true });
  await waitForText(page, 'accuracy', 'imp_acc', /^± /);
  return { page, problems };
}

/** The trimmed text of a figure, once it matches (or the last text seen, for the failure). */
async function waitForText(
  page: Page,
  list: 'accuracy' | 'component',
  name: string,
  expected: string | RegExp,
) {
  const text = async () =>
    ((await figure(page, list, name).textContent()) ?? '').trim().replace(/\s+/g, ' ');
  await expect.poll(text).toMatch(expected instanceof RegExp ? expected : exactly(expected));
  return text();
}

function exactly(text: string): RegExp {
  return new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
}

async function readFigures(page: Page, list: 'accuracy' | 'component', names: string[]) {
  return Object.fromEntries(
    await Promise.all(
      names.map(async (n) => [
        n,
        ((await figure(page, list, n).textContent()) ?? '').trim().replace(/\s+/g, ' '),
      ]),
    ),
  );
}

/** The worked example of the accuracy calculation. */
const WORKED_EXAMPLE = {
  imp_acc: '± 1.492 %',
  abs_acc: '± 1.522 %',
  pha_acc: '± 0.85510 °',
  abs_pha: '± 0.880 °',
  abs_d: '± 0.01536',
  limits: '492.388 Ω … 507.612 Ω',
};

async function enterWorkedExample(page: Page) {
  await page.getByRole('radio', { name: 'QUORIN' }).check();
  await page.getByRole('radio', { name: '100 Ω' }).check();
  await page.getByRole('radio', { name: 'AC', exact: true }).check();
  await page.getByLabel('Impedance |Z|').fill('500');
  await page.getByLabel('Frequency').fill('10k');
  await page.getByLabel('Test signal level').fill('0.5');
  await page.getByRole('radio', { name: 'Medium' }).check();
  await page.getByLabel('1 m cable').check();
  await page.getByLabel('DC bias').selectOption('Voltage');
  await page.getByLabel('Ambient temperature').fill('35');
}

describe('impedance accuracy', () => {
  it('shows the worked example with units and digits', async () => {
    const { page, problems } = await openPage();
    await enterWorkedExample(page);
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    expect(await readFigures(page, 'accuracy', Object.keys(WORKED_EXAMPLE))).toEqual(
      WORKED_EXAMPLE,
    );
    await expect(page.getByRole('status').first().textContent()).resolves.toContain(
      "Within the instrument's specified range",
    );
    expect(problems).toEqual([]);
    await page.close();
  });

  it('reads engineering notation in every numeric field', async () => {
    const { page } = await openPage();
    await enterWorkedExample(page);
    await page.getByLabel('Impedance |Z|').fill('0.5 kΩ');
    await page.getByLabel('Frequency').fill('0.01 MHz');
    await page.getByLabel('Test signal level').fill('500 mV');
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    expect(await readFigures(page, 'accuracy', ['imp_acc'])).toEqual({ imp_acc: '± 1.492 %' });
    await page.close();
  });

  it.each([
    {
      name: 'PELKAR above 300 kHz at the 100 Ω source',
      settings: async (page: Page) => {
        await page.getByRole('radio', { name: 'PELKAR' }).check();
        await page.getByLabel('Impedance |Z|').fill('500');
        await page.getByLabel('Frequency').fill('500k');
      },
      hint: /300 kHz/,
    },
    {
      name: 'a test signal level of 0 V',
      settings: async (page: Page) => page.getByLabel('Test signal level').fill('0'),
      hint: /level/i,
    },
    {
      name: 'a DC resistance above 100 MΩ',
      settings: async (page: Page) => {
        await page.getByRole('radio', { name: 'DC resistance' }).check();
        await page.getByLabel('Resistance', { exact: true }).fill('150meg');
      },
      hint: /100 MΩ/,
    },
  ])('marks $name as outside the specified range', async ({ settings, hint }) => {
    const { page } = await openPage();
    await settings(page);
    await page.locator('#accuracy-figures[data-status="out-of-range"]').waitFor();
    const banner = page.locator('.banner.out-of-range').first();
    await expect(banner.textContent()).resolves.toContain(
      "Outside the instrument's specified range",
    );
    await expect(banner.textContent()).resolves.toMatch(hint);
    expect(await readFigures(page, 'accuracy', ['imp_acc', 'limits'])).toEqual({
      imp_acc: '—',
      limits: '—',
    });
    await page.close();
  });

  it('marks invalid text at the field, sends nothing and keeps the last answer as stale', async () => {
    const { page } = await openPage();
    await enterWorkedExample(page);
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    const sent: string[] = [];
    onCall(page, null, (body) => sent.push(body));
    const field = page.getByLabel('Impedance |Z|');
    await field.fill('500x');
    await page.locator('#accuracy-figures[data-status="stale"]').waitFor();
    await expect(field.getAttribute('aria-invalid')).resolves.toBe('true');
    await expect(
      page.getByText('Unknown "x": expected an SI prefix or the unit Ω').count(),
    ).resolves.toBe(1);
    expect(await readFigures(page, 'accuracy', ['imp_acc', 'limits'])).toEqual({
      imp_acc: WORKED_EXAMPLE.imp_acc,
      limits: WORKED_EXAMPLE.limits,
    });
    await page.waitForTimeout(400);
    expect(
      sent.filter((body) => body.includes('"QUORIN","100R"') && body.includes(',10000,0.5,')),
    ).toEqual([]);
    await page.close();
  });

  it('sends one request after typing, not one per keystroke', async () => {
    const { page } = await openPage();
    await page.waitForTimeout(300);
    const impedances: unknown[] = [];
    onCall(page, 'assessment', (body) => impedances.push(JSON.parse(body)[2]));
    const field = page.getByLabel('Impedance |Z|');
    // When each key reached the page: a loaded machine can pause between two keys for longer
    // than the page waits for more typing, and then a second request is right. So only a burst
    // whose keys all came within 100 ms of each other (the page waits 150 ms) is judged.
    await field.evaluate((input) => {
      const times: number[] = [];
      input.addEventListener('input', () => times.push(performance.now()));
      Object.assign(globalThis, { keyTimes: times });
    });
    const gaps = () =>
      page.evaluate(() => {
        const times = (globalThis as unknown as { keyTimes: number[] }).keyTimes;
        return times.slice(1).map((t, i) => Math.round(t - times[i]!));
      });
    const seen: number[][] = [];
    for (const lead of ['2', '3', '4', '5', '6']) {
      await field.fill('');
      await page.evaluate(() =>
        (globalThis as unknown as { keyTimes: number[] }).keyTimes.splice(0),
      );
      impedances.length = 0;
      await field.pressSequentially(`${lead}345`, { delay: 30 });
      await waitForText(
        page,
        'accuracy',
        'limits',
        new RegExp(`^${lead}\\.\\d+ kΩ … ${lead}\\.\\d+ kΩ$`),
      );
      seen.push(await gaps());
      if (seen.at(-1)!.every((gap) => gap < 100)) {
        expect(impedances).toEqual([Number(`${lead}345`)]);
        await page.close();
        return;
      }
    }
    throw new Error(
      `No burst of typing came without a pause; gaps between keys (ms): ${seen.join(' / ')}`,
    );
  });

  // The map tab compares the point on each instrument and source, the point itself among them;
  // the accuracy tab, shown again, shows the same point: each is assessed once.
  it('assesses each point once, whichever panels show it', async () => {
    const { page } = await openPage();
    const points: string[] = [];
    onCall(page, 'assessment', (body) => points.push(body));
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    // The first row holds the four figures; the spans' row may follow it at any moment.
    await expect.poll(() => page.locator('#comparison tr').first().locator('td').count()).toBe(4);
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await waitForText(page, 'accuracy', 'imp_acc', /^± /);
    await page.waitForTimeout(300);
    console.log(`assessment calls after the first answer: ${points.length}`);
    expect(points).toHaveLength(3);
    expect(new Set(points).size).toBe(3);
    await page.close();
  });

  it('steps on the 1-2-5 grid with the arrow keys and the wheel', async () => {
    const { page } = await openPage();
    const field = page.getByLabel('Frequency');
    await field.fill('4.7k');
    await field.press('ArrowUp');
    await expect(field.inputValue()).resolves.toBe('5k');
    await field.press('ArrowUp');
    await expect(field.inputValue()).resolves.toBe('10k');
    await field.press('ArrowDown');
    await field.press('ArrowDown');
    await expect(field.inputValue()).resolves.toBe('2k');
    await field.hover();
    await page.mouse.wheel(0, -100);
    await expect.poll(() => field.inputValue()).toBe('5k');
    await page.close();
  });
});

/** Settings of a point, entered as the user would. */
interface PointInput {
  device?: 'PELKAR' | 'QUORIN';
  source?: '10 Ω' | '100 Ω';
  imp?: string;
  freq?: string;
  level?: string;
  speed?: 'Slow' | 'Medium' | 'Fast';
  bias?: 'Off' | 'Voltage' | 'Current';
}

async function enterPoint(page: Page, p: PointInput) {
  if (p.device) await page.getByRole('radio', { name: p.device }).check();
  if (p.source) await page.getByRole('radio', { name: p.source }).check();
  if (p.speed) await page.getByRole('radio', { name: p.speed }).check();
  if (p.bias) await page.getByLabel('DC bias').selectOption(p.bias);
  if (p.imp) await page.getByLabel('Impedance |Z|').fill(p.imp);
  if (p.freq) await page.getByLabel('Frequency').fill(p.freq);
  if (p.level) await page.getByLabel('Test signal level').fill(p.level);
}

const SIZES = [
  { width: 1000, height: 700, colorScheme: 'light' as const },
  { width: 1000, height: 700, colorScheme: 'dark' as const },
  { width: 1500, height: 1005, colorScheme: 'light' as const },
  { width: 1500, height: 1005, colorScheme: 'dark' as const },
];

describe('verdicts', () => {
  // The points that once showed a false green verdict, and the worked example.
  const VERDICTS = [
    {
      verdict: 'guaranteed',
      point: {},
      title: "Within the instrument's specified range",
      figures: { abs_acc: /^± \d+\.\d+ %$/ },
    },
    {
      verdict: 'level_not_permitted',
      point: { source: '10 Ω', imp: '50', freq: '1M', level: '1.5' },
      title: 'Test signal level not permitted here',
      also: /Permitted here: 10 mV to 1 V/,
      figures: { abs_acc: /^± / },
    },
    {
      verdict: 'no_guarantee',
      point: { imp: '50meg', freq: '50k', speed: 'Slow' },
      title: 'No guaranteed accuracy at this point',
      figures: { abs_acc: '± 20.050 %' },
    },
    {
      verdict: 'beyond_meaning',
      point: {
        source: '10 Ω',
        speed: 'Fast',
        imp: '0.3',
        freq: '4',
        level: '0.01',
        bias: 'Current',
      },
      title: 'Accuracy beyond meaning: 100 % or more',
      figures: {
        abs_d: 'not meaningful',
        abs_pha: 'not meaningful',
        limits: /^up to .* \(no lower limit\)$/,
      },
    },
    {
      verdict: 'outside',
      point: { device: 'PELKAR', imp: '500', freq: '500k' },
      title: "Outside the instrument's specified range",
      figures: { abs_acc: '—', limits: '—' },
    },
  ] as const;

  it.each(
    VERDICTS.flatMap((v) =>
      SIZES.map((size) => ({
        ...v,
        size,
        key: `${v.verdict} at ${size.width} × ${size.height} ${size.colorScheme}`,
      })),
    ),
  )(
    'shows $key with its own look and reasons',
    async ({ verdict, point, title, figures, size, ...rest }) => {
      const { page, problems } = await openPage(size);
      await enterPoint(page, point as PointInput);
      const banner = page.locator(`.banner[data-verdict="${verdict}"]`);
      await banner.waitFor();
      await expect(banner.textContent()).resolves.toContain(title);
      if ('also' in rest) await expect(banner.textContent()).resolves.toMatch(rest.also);
      if (verdict !== 'guaranteed') {
        await expect(banner.locator('li').count()).resolves.toBeGreaterThan(0);
      }
      for (const [name, expected] of Object.entries(figures)) {
        await waitForText(page, 'accuracy', name, expected);
      }
      // Never a ± in front of a negative number.
      const all = await page.locator('#accuracy-figures').textContent();
      expect(all).not.toMatch(/± -/);
      const name = `verdict-${verdict}-${size.width}x${size.height}-${size.colorScheme}`;
      await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });
      expect(problems).toEqual([]);
      await page.close();
    },
  );

  it('shows the worked example as the formula with its numbers', async () => {
    const { page } = await openPage({ width: 1500, height: 1005 });
    await enterWorkedExample(page);
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    const steps = page.locator('#breakdown');
    await expect
      .poll(() => steps.textContent())
      .toMatch(/Accuracy row\s*J of the 100 Ω source table/);
    const text = ((await steps.textContent()) ?? '').replace(/\s+/g, ' ');
    expect(text).toMatch(/A × Ksl × Kms × Kcl × Kb × Kt × Kf = /);
    expect(text).toContain('→ ± 1.492 %');
    expect(text).toMatch(/calibration .* → ± 1\.522 %/);
    expect(text).toContain('= 492.388 Ω … 507.612 Ω');
    // The factors multiply out to the unrounded impedance accuracy shown.
    const m = /= ([\d.e-]+) % × ([\d.e -×]+) = ([\d.e-]+) % → ± 1\.492 %/.exec(text);
    expect(m).not.toBeNull();
    const product = m![2]!.split(' × ').reduce((a, f) => a * Number(f), Number(m![1]));
    expect(product).toBeCloseTo(Number(m![3]), 3);
    await page.close();
  });

  it('marks stale figures so that no one reads them as current', async () => {
    for (const colorScheme of ['light', 'dark'] as const) {
      const { page } = await openPage({ colorScheme });
      await enterWorkedExample(page);
      await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
      await page.getByLabel('Frequency').fill('10kx');
      await page.locator('#accuracy-figures[data-status="stale"]').waitFor();
      const look = await figure(page, 'accuracy', 'imp_acc').evaluate((dd) => {
        const s = getComputedStyle(dd);
        return { line: s.textDecorationLine, style: s.fontStyle };
      });
      expect(look).toEqual({ line: 'line-through', style: 'italic' });
      await expect(page.locator('.banner.stale').textContent()).resolves.toContain('Stale');
      await page.screenshot({ path: path.join(screenshotDir(), `stale-${colorScheme}.png`) });
      await page.close();
    }
  });
});

describe('accuracy map and curves', () => {
  async function openMap(options: Parameters<typeof openPage>[0] = {}) {
    const opened = await openPage(options);
    await opened.page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await opened.page.locator('#map-summary', { hasText: 'Of the cells' }).waitFor();
    await opened.page.locator('#span-readout', { hasText: 'with these settings' }).waitFor();
    return opened;
  }

  it('reads a cell out on hover and sets |Z| and f on a click', async () => {
    const { page, problems } = await openMap();
    const map = page.locator('#accuracy-map');
    const box = (await map.boundingBox())!;
    await map.hover({ position: { x: box.width * 0.45, y: box.height * 0.45 } });
    await expect
      .poll(() => page.locator('.tip').textContent())
      .toMatch(/Hz, .*Ω: (± [\d.]+ % absolute|.*statement)/);
    await map.click({ position: { x: box.width * 0.45, y: box.height * 0.45 } });
    await expect.poll(() => page.getByLabel('Impedance |Z|').inputValue()).not.toBe('1k');
    expect(problems).toEqual([]);
    await page.close();
  });

  it('moves a cell cursor with the arrow keys, reads it politely and applies it with Enter', async () => {
    const { page } = await openMap();
    const map = page.locator('#accuracy-map');
    await map.focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowUp');
    const readout = page.locator('#map-readout');
    await expect(readout.getAttribute('aria-live')).resolves.toBe('polite');
    await expect.poll(() => readout.textContent()).toMatch(/Hz, .*Ω: /);
    await page.keyboard.press('Enter');
    await expect.poll(() => readout.textContent()).toMatch(/^\s*Set \|Z\| to /);
    await expect.poll(() => page.getByLabel('Frequency').inputValue()).not.toBe('1k');
    await page.close();
  });

  it('names the point itself in the summary and keeps |Z| with its unit at 1000 × 700', async () => {
    const { page } = await openMap({ width: 1000, height: 700 });
    await page.getByLabel('Impedance |Z|').fill('6.283m');
    await expect
      .poll(() => page.locator('#map-summary').textContent())
      .toMatch(/The current point \(1 kHz, 6\.283 mΩ\) falls in the cell [\d.]+ Hz, [\d.]+ mΩ: /);
    const curvesAt = page.locator('lcr-curves-panel p.answer', { hasText: 'Curves at' });
    await expect.poll(() => curvesAt.textContent()).toContain('6.283\u00a0mΩ');
    await page.getByLabel('Impedance |Z|').fill('1k');
    await expect.poll(() => curvesAt.textContent()).toContain('1\u00a0kΩ');
    // "|Z| = 1 kΩ" on one line.
    const lines = await curvesAt
      .locator('.nowrap')
      .evaluate((e) => new Set([...e.getClientRects()].map((r) => r.top)).size);
    expect(lines).toBe(1);
    await page.screenshot({ path: path.join(screenshotDir(), 'curves-at-1000x700.png') });
    await page.close();
  });

  it('starts the span where the instrument does, not at the sample after it', async () => {
    const { page } = await openMap();
    await expect
      .poll(() => page.locator('#span-readout').textContent())
      .toMatch(/below 1 % with these settings:\s*from 4 Hz to /);
    await page.screenshot({ path: path.join(screenshotDir(), 'span-from-4hz.png') });
    await page.close();
  });

  it('answers over what frequencies 1 µH is measurable within 1 %, in three actions', async () => {
    const { page } = await openPage();
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click(); // 1
    await page.getByRole('radio', { name: 'Inductor' }).check(); // 2
    await page.getByLabel('Inductance').fill('1µ'); // 3
    // The exact span: from the 3 Ω border of the tables (|Z| = 3 Ω at 477.46 kHz) to the top of
    // row E at 1 MHz, not the curve samples' 524 kHz to 917 kHz.
    await expect
      .poll(() => page.locator('#span-readout').textContent())
      .toMatch(/below 1 % with these settings:\s*from 477\.5 kHz to 1 MHz\s*$/);
    // Each instrument's own span beside its figure, from the same exact answer.
    await expect
      .poll(async () =>
        ((await page.locator('#comparison').textContent()) ?? '').replace(/\s+/g, ' '),
      )
      .toContain('below 1 %: from 477.5 kHz to 1 MHz');
    for (const colorScheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme });
      await page.screenshot({
        path: path.join(screenshotDir(), `question-inductor-${colorScheme}.png`),
      });
    }
    await page.close();
  });

  it('answers which source is better for 50 Ω at 100 kHz, in three actions', async () => {
    const { page } = await openPage();
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click(); // 1
    await page.getByLabel('Impedance |Z|').fill('50'); // 2
    await page.getByLabel('Frequency').fill('100k'); // 3
    const table = page.locator('#comparison');
    const text = async () => ((await table.textContent()) ?? '').replace(/\s+/g, ' ');
    await expect.poll(text).toMatch(/QUORIN 10 Ω: ± /);
    await page.screenshot({ path: path.join(screenshotDir(), 'question-source.png') });
    const cells = await table.locator('td').allTextContents();
    const value = (t: string) => Number(/± ([\d.]+) %/.exec(t)?.[1] ?? Infinity);
    const best = cells.find((t) => /\((tied )?best\)/.test(t))!;
    expect(Math.min(...cells.map(value))).toBe(value(best));
    await page.close();
  });

  it.each(SIZES)('lays out at $width × $height in the $colorScheme theme', async (size) => {
    const { page, problems } = await openMap(size);
    const layout = await page.evaluate(() => {
      const app = document.querySelector('lcr-app')!;
      const panel = app.shadowRoot!.querySelector<HTMLElement>('.panel[slot="map"]')!;
      const map = panel.querySelector('lcr-map-panel')!.shadowRoot!.querySelector('canvas')!;
      return {
        fits: panel.scrollHeight <= panel.clientHeight + 1,
        map: map.getBoundingClientRect().height,
      };
    });
    const name = `map-${size.width}x${size.height}-${size.colorScheme}`;
    await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });
    // The large window holds it all; the small one scrolls the tab rather than squeeze the map
    // (or the curves: charts.e2e.ts).
    expect(layout.fits).toBe(size.width >= 1500);
    expect(layout.map).toBeGreaterThanOrEqual(size.width >= 1500 ? 250 : 400);
    expect(problems).toEqual([]);
    await page.close();
  });
});

// The component tab has its own tests, in component.e2e.ts.

describe('look and operation', () => {
  it('starts in the system theme and switches with the dark mode switch', async () => {
    const dark = await openPage({ colorScheme: 'dark' });
    await expect(dark.page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe(
      'dark',
    );
    await dark.page.close();

    const { page } = await openPage({ colorScheme: 'light' });
    const toggle = page.getByRole('switch', { name: 'Dark mode' });
    await expect(toggle.getAttribute('aria-checked')).resolves.toBe('false');
    const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await expect(background()).resolves.toBe('rgb(238, 241, 245)');
    await toggle.click();
    await expect(toggle.getAttribute('aria-checked')).resolves.toBe('true');
    await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe('dark');
    await expect(background()).resolves.toBe('rgb(14, 19, 26)');
    // The page's own fonts, from the page's own files.
    const inter = await page.evaluate(async () => {
      await document.fonts.ready;
      return document.fonts.check('600 16px Inter') && document.fonts.check('400 16px Inter');
    });
    expect(inter).toBe(true);
    await page.close();
  });

  it('does one full calculation by keyboard alone', async () => {
    const { page } = await openPage();
    const focused = () =>
      page.evaluate(() => {
        let element: Element | null = document.activeElement;
        while (element?.shadowRoot?.activeElement) element = element.shadowRoot.activeElement;
        const label =
          element?.closest('label')?.textContent ?? element?.getAttribute('aria-label') ?? '';
        return `${element?.tagName.toLowerCase()}:${label.trim() || element?.textContent?.trim()}`;
      });
    const tabTo = async (expected: RegExp) => {
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press('Tab');
        if (expected.test(await focused())) return;
      }
      throw new Error(`Tab never reached ${expected}`);
    };
    // Model: the radio group takes one tab stop; the arrows move the choice.
    await tabTo(/^input:(PELKAR|QUORIN)$/);
    if ((await focused()) === 'input:PELKAR') await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Tab'); // source impedance: 100 Ω is the default
    await page.keyboard.press('Tab'); // mode: AC is the default
    await page.keyboard.press('Tab'); // speed: slow → medium is the default
    expect(await focused()).toBe('input:Medium');
    // Impedance, frequency, level and temperature, each replacing the field's text.
    for (const text of ['500', '10k', '0.5', '35']) {
      await page.keyboard.press('Tab');
      await page.keyboard.press('ControlOrMeta+A');
      await page.keyboard.type(text);
    }
    await page.keyboard.press('Tab'); // DC bias: Off → Voltage
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab'); // cable
    await page.keyboard.press('Space');
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    expect(await readFigures(page, 'accuracy', Object.keys(WORKED_EXAMPLE))).toEqual(
      WORKED_EXAMPLE,
    );
    // The focused control shows a focus ring.
    const outline = await page.evaluate(() => {
      let element: Element | null = document.activeElement;
      while (element?.shadowRoot?.activeElement) element = element.shadowRoot.activeElement;
      return getComputedStyle(element!).outlineStyle;
    });
    expect(outline).toBe('solid');
    await page.close();
  });

  it.each([
    { width: 1000, height: 700, colorScheme: 'light' as const },
    { width: 1000, height: 700, colorScheme: 'dark' as const },
    { width: 1500, height: 1005, colorScheme: 'light' as const },
    { width: 1500, height: 1005, colorScheme: 'dark' as const },
  ])('fits $width × $height in the $colorScheme theme without scrolling', async (options) => {
    const { page, problems } = await openPage(options);
    await enterWorkedExample(page);
    await waitForText(page, 'accuracy', 'limits', WORKED_EXAMPLE.limits);
    const overflow = await page.evaluate(() => {
      const app = document.querySelector('lcr-app')!;
      const panel = app.shadowRoot!.querySelector<HTMLElement>('.panel[slot="accuracy"]')!;
      return {
        page: document.documentElement.scrollHeight > innerHeight,
        panel: panel.scrollHeight > panel.clientHeight,
      };
    });
    expect(overflow).toEqual({ page: false, panel: false });
    const name = `page-${options.width}x${options.height}-${options.colorScheme}`;
    await page.screenshot({ path: path.join(screenshotDir(), `${name}.png`) });
    await page.getByRole('tab', { name: 'Component values' }).click();
    await waitForText(page, 'component', 'component-limits', /…/);
    await page.screenshot({ path: path.join(screenshotDir(), `${name}-components.png`) });
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await page.getByRole('radio', { name: 'PELKAR' }).check();
    await page.getByLabel('Frequency').fill('500k');
    await page.locator('#accuracy-figures[data-status="out-of-range"]').waitFor();
    await expect
      .poll(() =>
        page
          .locator('.banner.out-of-range img')
          .evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth),
      )
      .toBe(64);
    await page.screenshot({ path: path.join(screenshotDir(), `${name}-out-of-range.png`) });
    expect(problems).toEqual([]);
    await page.close();
  });
});

// They hold the program's answers over HTTP to order them; the static site's core answers in its
// worker, where nothing can hold a call (its cancelling is core.test.ts's).
describe.skipIf(!!process.env.LCR_SITE)('answers no longer wanted', () => {
  /**
   * Holds the calls of `op` that `pick` names (by a value of their settings) until released; the
   * others go through. A released call is answered unless the page has cancelled it meanwhile;
   * its release ends when it is done either way.
   */
  async function holdCalls(page: Page, op: string, pick: (args: unknown[]) => unknown) {
    const held = new Map<unknown, Array<() => Promise<void>>>();
    await page.route(`**/api/${op}`, async (route) => {
      const name = pick(route.request().postDataJSON() as unknown[]);
      // A call still on its way when the test closes the page cannot go on: not a failure.
      if (name === undefined) return route.continue().catch(() => undefined);
      const release = async () => {
        const answered = await route.continue().then(
          () => true,
          () => false,
        );
        if (answered) await route.request().response();
      };
      held.set(name, [...(held.get(name) ?? []), release]);
    });
    return {
      count: (name: unknown) => held.get(name)?.length ?? 0,
      release: (name: unknown) => Promise.all((held.get(name) ?? []).map((r) => r())),
    };
  }

  const counts = (page: Page, marks: string[]) =>
    page.evaluate((ms) => ms.map((m) => performance.getEntriesByName(m).length), marks);
  /** Two frames: whatever a released answer would draw has been drawn. */
  const frames = (page: Page) =>
    page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    );

  it('never shows the figures of an edit that the next keystroke overtook', async () => {
    const { page, problems } = await openPage();
    const marks = ['lcr-accuracy-result'];
    const calls = await holdCalls(page, 'assessment', (args) =>
      [2200, 4700].includes(args[2] as number) ? args[2] : undefined,
    );
    const field = page.getByLabel('Impedance |Z|');
    await field.fill('2.2k');
    await expect.poll(() => calls.count(2200)).toBe(1);
    const shown = await counts(page, marks);
    const limits = await readFigures(page, 'accuracy', ['limits']);
    // The slow answer comes just after the next edit, before that edit has asked anything.
    await field.fill('4.7k');
    await calls.release(2200);
    await frames(page);
    expect(await counts(page, marks)).toEqual(shown);
    expect(await readFigures(page, 'accuracy', ['limits'])).toEqual(limits);
    await expect.poll(() => calls.count(4700)).toBe(1);
    await calls.release(4700);
    await waitForText(page, 'accuracy', 'limits', /^4\.\d+ kΩ … 4\.\d+ kΩ$/);
    expect(problems).toEqual([]);
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await page.close();
  });

  it('never draws the map or the curves of a frequency typed over', async () => {
    const { page, problems } = await openPage();
    const marks = ['lcr-map-drawn', 'lcr-curves-drawn'];
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await page.locator('#span-readout', { hasText: 'with these settings' }).waitFor();
    const calls = await holdCalls(page, 'grid', (args) => {
      const f = (args[0] as unknown[])[3];
      return f === 12000 || f === 3300 ? f : undefined;
    });
    const field = page.getByLabel('Frequency');
    await field.fill('12k');
    // The map's grid and the curves' eight.
    await expect.poll(() => calls.count(12000)).toBe(9);
    const drawn = await counts(page, marks);
    await field.fill('3.3k');
    await calls.release(12000);
    await frames(page);
    expect(await counts(page, marks)).toEqual(drawn);
    await expect.poll(() => calls.count(3300)).toBe(9);
    await calls.release(3300);
    await expect.poll(() => counts(page, marks)).toEqual(drawn.map((n) => n + 1));
    expect(problems).toEqual([]);
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await page.close();
  });
});
