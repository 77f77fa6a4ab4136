// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import {
  decimalsFor,
  exactInterval,
  formatInterval,
  formatValue,
  partValue,
  quantityText,
} from './componentFormat';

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
    { name: 'wide interval keeps four digits', lo: 9, hi: 11, unit: 'H', text: '9.00 … 11.00 H' },
    {
      name: 'narrow width wins over four digits',
      lo: 95.1711e-9,
      hi: 95.1733e-9,
      unit: 'F',
      text: '95.1711 … 95.1733 nF',
    },
    { name: 'exact zero end reads 0', lo: 0, hi: 1.2e-6, unit: 'S', text: '0 S … 1.2 µS' },
    {
      name: 'ends decades apart, each its own prefix',
      lo: 3.21e-10,
      hi: 1.234e-6,
      unit: 'S',
      text: '321 pS … 1.23 µS',
    },
    {
      name: 'ends of both signs, each its own prefix',
      lo: -2.5e-9,
      hi: 1.2e-6,
      unit: 'S',
      text: '-2.5 nS … 1.2 µS',
    },
    { name: 'D without prefix', lo: 0.0481, hi: 0.0519, unit: '', text: '0.0481 … 0.0519' },
    { name: 'D from zero', lo: 0, hi: 0.0012, unit: '', text: '0 … 0.0012' },
    { name: 'degrees without prefix', lo: -90, hi: -89.844, unit: '°', text: '-90.00 … -89.84°' },
  ])('$name', ({ lo, hi, unit, text }) => {
    expect(formatInterval(lo, hi, unit)).toBe(text);
  });

  it.each([
    { extra: 1, text: '9.926 … 10.074 nF' },
    { extra: 2, text: '9.9257 … 10.0738 nF' },
  ])('limits that readings are compared with take $extra decimals more', ({ extra, text }) => {
    expect(formatInterval(9.9257e-9, 1.00738e-8, 'F', extra)).toBe(text);
  });

  it('never writes a number for an end that is not finite', () => {
    expect(formatInterval(1, Number.POSITIVE_INFINITY, 'Ω')).toBe('—');
  });

  it('shows an exact value with three decimals', () => {
    expect(decimalsFor(0)).toBe(3);
  });
});

describe('exactInterval', () => {
  it.each([
    { name: 'whole nanofarads', lo: 95e-9, hi: 105e-9, unit: 'F', text: '95 … 105 nF' },
    { name: 'one prefix for both ends', lo: 990, hi: 1010, unit: 'Ω', text: '0.99 … 1.01 kΩ' },
    {
      name: 'six digits at most',
      lo: 9.9257123e-9,
      hi: 1.0074e-8,
      unit: 'F',
      text: '9.92571 … 10.074 nF',
    },
    { name: 'Q without prefix', lo: 90, hi: 110, unit: '', text: '90 … 110' },
  ])('$name', ({ lo, hi, unit, text }) => {
    expect(exactInterval(lo, hi, unit)).toBe(text);
  });
});

describe('partValue', () => {
  it.each([
    { name: 'trailing zeros dropped', v: 95e-9, unit: 'F', text: '95 nF' },
    { name: 'six digits where they say something', v: 95.17216e-9, unit: 'F', text: '95.1722 nF' },
    { name: 'Q without prefix or trailing zeros', v: 95, unit: '', text: '95' },
    { name: 'a frequency', v: 1000, unit: 'Hz', text: '1 kHz' },
    { name: 'an impedance', v: 1591.5494, unit: 'Ω', text: '1.59155 kΩ' },
  ])('$name', ({ v, unit, text }) => {
    expect(partValue(v, unit)).toBe(text);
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
