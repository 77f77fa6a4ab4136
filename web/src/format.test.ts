// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { degrees, dissipation, impedanceLimits, percent, significant } from './format';

describe('figure texts', () => {
  it.each([
    { name: 'a percentage', text: percent(1.492), expected: '± 1.492 %' },
    { name: 'no figure', text: percent(undefined), expected: '—' },
    { name: 'a percentage of 100 or more', text: percent(308.1), expected: '± 308.1 %' },
    { name: 'a D', text: dissipation(0.01536), expected: '± 0.01536' },
    { name: 'a phase', text: degrees(0.88), expected: '± 0.88 °' },
    { name: 'not a number', text: percent(NaN), expected: '—' },
    {
      name: 'a phase with the decimals of its figure',
      text: degrees(0.8551, { decimals: 5 }),
      expected: '± 0.8551 °',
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
    { name: 'a phase past 90° with no text', text: degrees(176.4), expected: '± 176.4 °' },
  ])('$name', ({ text, expected }) => expect(text).toBe(expected));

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
  ])('limits $lower … $upper', ({ lower, upper, imp, instead, expected }) =>
    expect(impedanceLimits({ lower, upper }, imp, instead)).toBe(expected),
  );

  it('writes numbers of the breakdown with six significant digits at most', () => {
    expect([0.050636000000001, 3, 1.49240000001, 1e-7, 0].map((v) => significant(v))).toEqual([
      '0.050636',
      '3',
      '1.4924',
      '1e-7',
      '0',
    ]);
  });
});
