// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { decimalsFor, formatInterval, formatValue, quantityText } from './componentFormat';

describe('formatInterval', () => {
  it.each([
    {
      name: 'nanofarads, width 0.052 nF',
      lo: 9.974167e-9,
      hi: 1.0026004e-8,
      unit: 'F',
      text: '9.974 … 10.026 nF',
    },
    {
      name: 'one prefix for both ends',
      lo: 999.2,
      hi: 1000.8,
      unit: 'Ω',
      text: '0.9992 … 1.0008 kΩ',
    },
    {
      name: 'negative reactance',
      lo: -15956.7,
      hi: -15874.2,
      unit: 'Ω',
      text: '-15.957 … -15.874 kΩ',
    },
    { name: 'wide interval, few decimals', lo: 9, hi: 11, unit: 'H', text: '9.0 … 11.0 H' },
    { name: 'D without prefix', lo: 0.0481, hi: 0.0519, unit: '', text: '0.0481 … 0.0519' },
    { name: 'degrees without prefix', lo: -90, hi: -89.844, unit: '°', text: '-90.00 … -89.84°' },
    {
      name: 'extra decimals for limits',
      lo: 9.9257e-9,
      hi: 1.00738e-8,
      unit: 'F',
      text: '9.9257 … 10.0738 nF',
    },
  ])('$name', ({ lo, hi, unit, text }) => {
    expect(formatInterval(lo, hi, unit, text.includes('9.9257') ? 2 : 0)).toBe(text);
  });

  it('never writes a number for an end that is not finite', () => {
    expect(formatInterval(1, Number.POSITIVE_INFINITY, 'Ω')).toBe('—');
  });

  it('shows an exact value with three decimals', () => {
    expect(decimalsFor(0)).toBe(3);
  });
});

describe('quantityText', () => {
  const base = { unit: 'Ω', nominal: 0, lower: null, upper: null, at_least: null };
  it('says an unresolved quantity cannot be resolved, with the bound that is known', () => {
    expect(
      quantityText({
        ...base,
        resolved: false,
        at_most: 43.445,
        message: 'cannot be resolved at these settings',
      }),
    ).toBe('cannot be resolved at these settings (at most 43.45 Ω)');
  });
  it('writes a resolved quantity as its interval', () => {
    expect(
      quantityText({
        ...base,
        resolved: true,
        lower: 1.5,
        upper: 1.6,
        at_most: null,
        message: null,
      }),
    ).toBe('1.500 … 1.600 Ω');
  });
  it('writes an infinite nominal as ∞', () => {
    expect(formatValue(null, '')).toBe('∞');
  });
});
