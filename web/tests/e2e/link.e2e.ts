// SPDX-License-Identifier: MIT
// A link to the page at its settings and tab: opening one shows the same point as typing its
// settings; a bad value is a field's error or a note, never a crash; "Share link" never copies
// the session token, and a page opened without the token says what to do.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';

import { figure, onCall, usePage } from './harness';

const program = usePage();
const site = !!process.env.LCR_SITE;

const limits = async (page: Page) =>
  ((await figure(page, 'accuracy', 'limits').textContent()) ?? '').replace(/\s+/g, ' ').trim();

/** The page's own address, without fragment, and a page at `hash` on it. */
async function openAt(hash: string) {
  const opened = await program.open();
  const address = opened.page.url().replace(/#.*$/, '');
  await opened.page.goto('about:blank');
  await opened.page.goto(`${address}${hash}`);
  return { ...opened, address };
}

describe('a link to the settings', () => {
  it('opens its tab at its settings, the same point as typing them', async () => {
    const { page, problems, address } = await openAt('#tab=map&imp=4.7k&speed=slow&freq=100k');
    await expect
      .poll(() =>
        page.getByRole('tab', { name: 'Accuracy map and curves' }).getAttribute('aria-selected'),
      )
      .toBe('true');
    await expect.poll(() => page.getByLabel('Impedance |Z|').inputValue()).toBe('4.7k');
    // The fragment has done its work; the kept settings hold the point from here on.
    expect(page.url()).toBe(address);
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect.poll(() => limits(page)).toMatch(/kΩ/);
    const linked = await limits(page);

    const typed = (await program.open()).page;
    await typed.getByRole('button', { name: 'Reset settings' }).click();
    await typed.getByLabel('Impedance |Z|').fill('4.7k');
    await typed.getByLabel('Frequency').fill('100k');
    await typed.getByRole('radio', { name: 'Slow' }).first().click();
    await expect.poll(() => limits(typed)).not.toMatch(/^0\.99|^1\.00/);
    await expect.poll(() => limits(typed)).toBe(linked);
    expect(problems).toEqual([]);
    await typed.close();
    await page.close();
  });

  it('draws the map and curves of a link opened in a new page at its point', async () => {
    const grids: string[] = [];
    const { page, problems } = await program.open({
      hash: '#tab=map&imp=4.7k&speed=slow&freq=100k',
      watch: (p) => onCall(p, 'grid', (body) => grids.push(body)),
    });
    // The map and curves upgrade after the first result, with the page's settings by then, not
    // the defaults they were made with.
    const linked = (body: string, axis: string) =>
      body.startsWith('[["QUORIN","100R",4700,100000,1,"slow",') && body.includes(axis);
    await expect.poll(() => grids.some((b) => linked(b, '"impedance"'))).toBe(true); // the map
    await expect.poll(() => grids.some((b) => linked(b, '"level"'))).toBe(true); // a curve
    await expect
      .poll(() => page.locator('#span-readout').textContent())
      .toMatch(/from 4 Hz to 3\.874 MHz/); // as typing the same settings gives
    expect(problems).toEqual([]);
    await page.close();
  });

  it('takes a fragment put into the address of an open page', async () => {
    const { page, problems } = await program.open();
    await expect.poll(() => limits(page)).toMatch(/kΩ/);
    await page.evaluate(() => (globalThis.location.hash = 'tab=budget&imp=3k'));
    await expect
      .poll(() =>
        page.getByRole('tab', { name: 'Uncertainty and decision' }).getAttribute('aria-selected'),
      )
      .toBe('true');
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect.poll(() => page.getByLabel('Impedance |Z|').inputValue()).toBe('3k');
    await expect.poll(() => limits(page)).toMatch(/^2\.99\d* kΩ … 3\.00\d* kΩ$/);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('marks a value that does not read at its field and names what it did not take', async () => {
    const { page, problems } = await openAt('#imp=abc&device=HP&colour=red');
    const field = page.getByLabel('Impedance |Z|');
    await expect.poll(() => field.inputValue()).toBe('abc');
    await expect.poll(() => field.getAttribute('aria-invalid')).toBe('true');
    const note = page.locator('#link-problems');
    await expect.poll(() => note.textContent()).toMatch(/model "HP" is none of PELKAR, QUORIN/);
    expect(await note.textContent()).toMatch(/"colour" is no setting/);
    await page.getByLabel('Impedance |Z|').fill('2k');
    await expect.poll(() => limits(page)).toMatch(/^1\.99\d* kΩ … 2\.00\d* kΩ$/);
    expect(problems).toEqual([]);
    await page.close();
  });

  it('is copied without the session token, and opens the same point again', async () => {
    const { page, context, address } = await openAt('');
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.getByLabel('Impedance |Z|').fill('220');
    await page.getByRole('tab', { name: 'Component values' }).click();
    await page.getByRole('button', { name: 'Share link' }).click();
    const link = await page.evaluate(() => navigator.clipboard.readText());
    const fragment = new URL(link).hash;
    expect(fragment).toBe('#tab=components&imp=220');
    expect(link).not.toMatch(/token/);
    expect(link).toBe(`${new URL(address).origin}${new URL(address).pathname}${fragment}`);
    if (site) {
      // The static site's own address: the link opens as it is.
      await page.goto(link);
    } else {
      // Without the token the program refuses the calls: the page says so and keeps the
      // fragment for the address that has the token.
      // A tab of its own, which never saw the program's address (a tab keeps the token).
      const tokenless = await context.newPage();
      await tokenless.goto(link);
      await expect
        .poll(() => tokenless.locator('#no-token').textContent())
        .toMatch(/no session token.*add "#tab=components&imp=220" to it/s);
      await tokenless.close();
      await page.goto('about:blank');
      await page.goto(`${address}${fragment}`);
    }
    await expect
      .poll(() => page.getByRole('tab', { name: 'Component values' }).getAttribute('aria-selected'))
      .toBe('true');
    await page.getByRole('tab', { name: 'Impedance accuracy' }).click();
    await expect.poll(() => page.getByLabel('Impedance |Z|').inputValue()).toBe('220');
    await page.close();
  });

  it.skipIf(site)('keeps the token out of the address, and a reload still calculates', async () => {
    const { page, problems } = await program.open();
    await expect.poll(() => limits(page)).toMatch(/kΩ/);
    expect(page.url()).not.toMatch(/token/);
    await page.reload();
    await page.getByLabel('Impedance |Z|').fill('2k');
    await expect.poll(() => limits(page)).toMatch(/^1\.99\d* kΩ … 2\.00\d* kΩ$/);
    expect(page.url()).not.toMatch(/token/);
    expect(problems).toEqual([]);
    await page.close();
  });
});
