// SPDX-License-Identifier: MIT
// Keyboard focus that can be seen: the ring of a segmented control against the segment it is
// drawn on, chosen or not, in both themes (WCAG's 3 : 1 for a focus indicator).
import path from 'node:path';

import { describe, expect, it } from 'vitest';

import { screenshotDir, usePage } from './harness';

const program = usePage();

/** WCAG's contrast ratio of two "rgb(r, g, b)" colours. */
function contrast(a: string, b: string): number {
  const luminance = (c: string) => {
    const [r, g, bl] = (c.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map((v) => {
      const s = Number(v) / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}

describe.each(['light', 'dark'] as const)('focus in the %s theme', (colorScheme) => {
  // A radio group's focus is on its chosen segment, drawn in the accent, close to the focus
  // colour: the ring must stand out against it.
  it.each([
    { group: 'Model', radio: 'QUORIN', from: 'PELKAR' },
    { group: 'Speed', radio: 'Fast', from: 'Medium' },
  ])('rings the chosen segment of $group so that it stands out', async ({ radio, from }) => {
    const { page } = await program.open({ colorScheme });
    await page.getByRole('radio', { name: from }).check();
    await page.getByRole('radio', { name: from }).focus();
    await page.keyboard.press('ArrowRight');
    const target = page.getByRole('radio', { name: radio });
    await expect.poll(() => target.evaluate((i) => i.matches(':focus-visible:checked'))).toBe(true);
    const look = await target.evaluate((input) => {
      const s = getComputedStyle(input.closest('label')!);
      return { shadow: s.boxShadow, background: s.backgroundColor };
    });
    const rings = look.shadow.match(/rgba?\([^)]*\)/g) ?? [];
    expect(rings.length).toBeGreaterThanOrEqual(1);
    const best = Math.max(...rings.map((ring) => contrast(ring, look.background)));
    expect(best).toBeGreaterThanOrEqual(3);
    await page.screenshot({
      path: path.join(screenshotDir(), `focus-${radio}-${colorScheme}.png`),
      clip: { x: 0, y: 80, width: 1000, height: 260 },
    });
    await page.close();
  });
});
