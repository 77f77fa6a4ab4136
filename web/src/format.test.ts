// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { degrees, dissipation, impedanceLimits, percent, significant } from './format';

describe('figure texts', () => {
  it.each([
    { name: 'a percentage', text: percent(1.492), expected: '± 1.492 %' },
    { name: 'no figure', text: percent(undefined), expected: '—' },
    { name: 'a percentage of 100 or more', text: percent(308.1), expected: '± 308.1 %' },
    { name: 'a negative D', text: dissipation(-0.06123), expected: 'not meaningful' },
    { name: 'a D', text: dissipation(0.01536), expected: '± 0.01536' },
    { name: 'a phase', text: degrees(0.88), expected: '± 0.88 °' },
    { name: 'a phase past a quarter turn', text: degrees(176.4), expected: 'not meaningful' },
    { name: 'not a number', text: percent(NaN), expected: 'not meaningful' },
    {
      name: 'a phase with the decimals of its figure',
      text: degrees(0.8551, { decimals: 5 }),
      expected: '± 0.8551 °',
    },
    // At 100 % or more the service says phase and D mean nothing, though these look ordinary.
    {
      name: 'a phase beyond meaning below 90°',
      text: degrees(64.685, { verdict: 'beyond_meaning' }),
      expected: 'not meaningful',
    },
    {
      name: 'a positive D beyond meaning',
      text: dissipation(2.11404, { verdict: 'beyond_meaning' }),
      expected: 'not meaningful',
    },
    {
      name: 'a phase of another verdict',
      text: degrees(11.509, { verdict: 'no_guarantee' }),
      expected: '± 11.509 °',
    },
  ])('$name', ({ text, expected }) => expect(text).toBe(expected));

  it.each([
    { lower: 492.388, upper: 507.612, imp: 500, expected: '492.388 Ω … 507.612 Ω' },
    { lower: -0.624, upper: 1.224, imp: 0.3, expected: 'up to 1224 mΩ (no lower limit)' },
    { lower: 0, upper: 600, imp: 300, expected: 'up to 600 Ω (no lower limit)' },
  ])('limits $lower … $upper', ({ lower, upper, imp, expected }) =>
    expect(impedanceLimits({ lower, upper }, imp)).toBe(expected),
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
