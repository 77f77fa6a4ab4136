// SPDX-License-Identifier: MIT
// The calculator page in Chromium against the real program's browser back-end.
import path from 'node:path';

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { type Program, figure, launchBrowser, screenshotDir, startProgram } from './harness';

let program: Program;
let browser: Browser;

beforeAll(async () => {
  program = await startProgram();
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

async function openPage(
  options: { colorScheme?: 'light' | 'dark'; width?: number; height?: number } = {},
) {
  const page = await browser.newPage({
    viewport: { width: options.width ?? 1000, height: options.height ?? 700 },
    colorScheme: options.colorScheme ?? 'light',
  });
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  await page.goto(program.url);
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
  await expect
    .poll(text, { timeout: 5000 })
    .toMatch(expected instanceof RegExp ? expected : exactly(expected));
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
  pha_acc: '± 0.855 °',
  abs_pha: '± 0.88 °',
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
      hint: 'PELKAR is specified up to 300 kHz at the 100 Ω source; QUORIN reaches 10 MHz.',
    },
    {
      name: 'a test signal level of 0 V',
      settings: async (page: Page) => page.getByLabel('Test signal level').fill('0'),
      hint: 'A test signal level of 0 V is not specified.',
    },
    {
      name: 'a DC resistance above 100 MΩ',
      settings: async (page: Page) => {
        await page.getByRole('radio', { name: 'DC resistance' }).check();
        await page.getByLabel('Resistance', { exact: true }).fill('150meg');
      },
      hint: 'DC resistance is specified up to 100 MΩ.',
    },
  ])('marks $name as outside the specified range', async ({ settings, hint }) => {
    const { page } = await openPage();
    await settings(page);
    await page.locator('#accuracy-figures[data-status="out-of-range"]').waitFor();
    const banner = page.locator('.banner.out-of-range').first();
    await expect(banner.textContent()).resolves.toContain(
      "Outside the instrument's specified range",
    );
    await expect(banner.textContent()).resolves.toContain(hint);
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
    page.on('request', (request) => sent.push(request.postData() ?? ''));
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
    page.on('request', (request) => {
      if (request.url().endsWith('/api/calculation'))
        impedances.push(JSON.parse(request.postData() ?? '[]')[2]);
    });
    const field = page.getByLabel('Impedance |Z|');
    await field.fill('');
    await field.pressSequentially('2345', { delay: 30 });
    await waitForText(page, 'accuracy', 'limits', /^2\.\d+ kΩ … 2\.\d+ kΩ$/);
    expect(impedances).toEqual([2345]);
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
