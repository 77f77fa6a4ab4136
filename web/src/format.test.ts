// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import {
  FIGURE_NAMES,
  bestOf,
  degrees,
  dissipation,
  figureText,
  impedanceLimits,
  percent,
  significant,
} from './format';

describe('figure texts', () => {
  it.each([
    { name: 'a percentage', text: percent(1.492), expected: '± 1.492 %' },
    { name: 'no figure', text: percent(undefined), expected: '—' },
    { name: 'a percentage of 100 or more', text: percent(308.1), expected: '± 308.100 %' },
    // Every decimal the service keeps: 0.300 beside 0.301, never 0.3.
    { name: 'a percentage ending in zeros', text: percent(0.3), expected: '± 0.300 %' },
    { name: 'a figure that rounds to zero', text: percent(-0.0001), expected: '± 0.000 %' },
    // Beyond a million percent the digits say nothing, and would break the layout.
    {
      name: 'a percentage beyond meaning',
      text: percent(3.0090000000000003e298),
      expected: 'beyond 10⁶ %',
    },
    { name: 'just below the bound', text: percent(999999.999), expected: '± 999999.999 %' },
    { name: 'a D beyond', text: dissipation(1e7), expected: 'beyond 10⁶' },
    { name: 'a D', text: dissipation(0.01536), expected: '± 0.01536' },
    { name: 'a phase', text: degrees(0.88), expected: '± 0.880 °' },
    { name: 'not a number', text: percent(NaN), expected: '—' },
    {
      name: 'a phase with the decimals of its figure',
      text: degrees(0.8551, { decimals: 5 }),
      expected: '± 0.85510 °',
    },
    // The service's text stands in for the figure, even where the number looks ordinary.
    {
      name: 'a phase the service calls not meaningful',
      text: degrees(64.685, { instead: 'not meaningful' }),
      expected: 'not meaningful',
    },
    {
      name: 'a D the service calls not meaningful',
      text: dissipation(2.11404, { instead: 'not meaningful' }),
      expected: 'not meaningful',
    },
    // The page has no rule of its own: a negative D or a phase past 90° reads as given.
    { name: 'a negative D with no text', text: dissipation(-0.06123), expected: '± -0.06123' },
    { name: 'a phase past 90° with no text', text: degrees(176.4), expected: '± 176.400 °' },
  ])('$name', ({ text, expected }) => expect(text).toBe(expected));

  // One precision per figure, the service's: the phase measurement accuracy keeps five decimals
  // wherever it is shown, the absolute phase three.
  it.each([
    { key: 'imp_acc', v: 0.15, expected: '± 0.150 %' },
    { key: 'abs_acc', v: 10.127, expected: '± 10.127 %' },
    { key: 'pha_acc', v: 0.0862, expected: '± 0.08620 °' },
    { key: 'abs_pha', v: 0.111, expected: '± 0.111 °' },
    { key: 'abs_d', v: 0.00194, expected: '± 0.00194' },
  ] as const)('$key $v reads $expected', ({ key, v, expected }) =>
    expect(figureText(key, v)).toBe(expected),
  );

  it('names each figure as the service does', () => {
    expect(FIGURE_NAMES.abs_d).toBe('Absolute D accuracy');
    expect(FIGURE_NAMES.pha_acc).toBe('Phase measurement accuracy');
  });

  it.each([
    { lower: 492.388, upper: 507.612, imp: 500, expected: '492.388 Ω … 507.612 Ω' },
    {
      lower: -0.624,
      upper: 1.224,
      imp: 0.3,
      instead: 'no lower limit',
      expected: 'up to 1224 mΩ (no lower limit)',
    },
    {
      lower: 0,
      upper: 600,
      imp: 300,
      instead: 'no lower limit',
      expected: 'up to 600 Ω (no lower limit)',
    },
    {
      lower: -3.0090000000000005e299,
      upper: 3.0090000000000005e299,
      imp: 1000,
      instead: 'no lower limit',
      expected: 'up to 3.009 × 10²⁹⁹ Ω (no lower limit)',
    },
  ])('limits $lower … $upper', ({ lower, upper, imp, instead, expected }) =>
    expect(impedanceLimits({ lower, upper }, imp, instead)).toBe(expected),
  );

  it('writes numbers of the breakdown with six significant digits at most', () => {
    expect(
      [0.050636000000001, 3, 1.49240000001, 1e-7, 0, 3.0090000000000003e298].map((v) =>
        significant(v),
      ),
    ).toEqual(['0.050636', '3', '1.4924', '10⁻⁷', '0', '3.009 × 10²⁹⁸']);
  });

  // "(best)" goes to every entry that reads as the least, and says when they tie.
  it.each([
    { name: 'one least', values: [0.5, 0.25, 1], marks: ['', ' (best)', ''] },
    { name: 'two alike', values: [0.25, 0.25, 1], marks: [' (tied best)', ' (tied best)', ''] },
    // 0.2504 and 0.2496 both read ± 0.250 %: no reader could tell one better.
    { name: 'alike as shown', values: [0.2504, 0.2496], marks: [' (tied best)', ' (tied best)'] },
    { name: 'none with a figure', values: [null, null], marks: ['', ''] },
    { name: 'some without a figure', values: [null, 3], marks: ['', ' (best)'] },
  ])('marks the best of $name', ({ values, marks }) => {
    const entries = values.map((v, i) => ({ i, v }));
    const { mark } = bestOf(entries, (e) => e.v);
    expect(entries.map(mark)).toEqual(marks);
  });
});
