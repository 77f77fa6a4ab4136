// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { formatEngineering, formatFixed, parseEngineering, stepLog125 } from './arb_and_log';

const OHMS = { units: ['Ω', 'ohm'] };
const HERTZ = { units: ['Hz'] };

describe('parseEngineering', () => {
  it.each([
    { name: 'plain integer', text: '500', options: OHMS, value: 500 },
    { name: 'decimal with spaces around', text: '  0.5 ', options: {}, value: 0.5 },
    { name: 'leading point', text: '.25', options: {}, value: 0.25 },
    { name: 'exponent', text: '1e4', options: HERTZ, value: 10000 },
    { name: 'negative exponent, capital E', text: '2.5E-3', options: {}, value: 0.0025 },
    { name: 'kilo', text: '10k', options: OHMS, value: 10000 },
    { name: 'capital K as kilo', text: '10K', options: OHMS, value: 10000 },
    { name: 'micro sign with a space', text: '4.7 µ', options: {}, value: 4.7e-6 },
    { name: 'Greek mu', text: '4.7μ', options: {}, value: 4.7e-6 },
    { name: 'u for micro', text: '22u', options: {}, value: 22e-6 },
    { name: 'mega with unit', text: '1 MHz', options: HERTZ, value: 1e6 },
    { name: 'meg', text: '2.2meg', options: OHMS, value: 2.2e6 },
    { name: 'MEG in capitals with unit', text: '2.2 MEG ohm', options: OHMS, value: 2.2e6 },
    { name: 'milli', text: '10m', options: OHMS, value: 0.01 },
    { name: 'milli with unit', text: '300 mΩ', options: OHMS, value: 0.3 },
    { name: 'unit without prefix', text: '50 Hz', options: HERTZ, value: 50 },
    { name: 'unit in other case', text: '50 hz', options: HERTZ, value: 50 },
    { name: 'second unit spelling', text: '100 ohm', options: OHMS, value: 100 },
    { name: 'nano', text: '3.3n', options: {}, value: 3.3e-9 },
    { name: 'pico', text: '15 p', options: {}, value: 15e-12 },
    { name: 'giga', text: '1G', options: OHMS, value: 1e9 },
    { name: 'negative number', text: '-10', options: {}, value: -10 },
    { name: 'explicit plus', text: '+35', options: {}, value: 35 },
    { name: 'zero', text: '0', options: {}, value: 0 },
  ])('reads $name ("$text")', ({ text, options, value }) => {
    const result = parseEngineering(text, options);
    expect(result.ok).toBe(true);
    // 4.7 × 1e-6 may differ from the literal 4.7e-6 in the last place.
    if (result.ok)
      expect(Math.abs(result.value - value)).toBeLessThanOrEqual(Math.abs(value) * 1e-15);
  });

  it.each([
    { name: 'empty', text: '', options: {}, reason: 'Enter a number' },
    { name: 'blank', text: '   ', options: {}, reason: 'Enter a number' },
    {
      name: 'letters only',
      text: 'abc',
      options: {},
      reason: '"abc" does not start with a number',
    },
    { name: 'prefix only', text: 'k', options: {}, reason: '"k" does not start with a number' },
    {
      name: 'unknown prefix',
      text: '10x',
      options: OHMS,
      reason: 'Unknown "x": expected an SI prefix or the unit Ω',
    },
    {
      name: 'wrong unit after a prefix',
      text: '1 kV',
      options: HERTZ,
      reason: 'Unknown "V": expected the unit Hz',
    },
    {
      name: 'wrong unit without prefix',
      text: '5 s',
      options: HERTZ,
      reason: 'Unknown "s": expected an SI prefix or the unit Hz',
    },
    {
      name: 'prefix where none is allowed',
      text: '35k',
      options: { units: ['°C'], prefixes: false },
      reason: 'Unknown "k": expected the unit °C',
    },
    {
      name: 'two numbers',
      text: '1 2',
      options: {},
      reason: 'Unknown "2": expected an SI prefix or no unit',
    },
    {
      name: 'an inductance in a capacitance field',
      text: '4.7 µH',
      options: { units: ['F'], quantity: 'capacitance' },
      reason: 'A capacitance takes the unit F, not "µH"',
    },
    {
      name: 'a capacitance in an inductance field',
      text: '100nF',
      options: { units: ['H'], quantity: 'inductance' },
      reason: 'An inductance takes the unit H, not "nF"',
    },
    { name: 'comma decimal', text: '1,5', options: {}, reason: 'Use a point as the decimal mark' },
    { name: 'overflow', text: '1e308k', options: {}, reason: 'The number is too large' },
    {
      name: 'word for infinity',
      text: 'Infinity',
      options: {},
      reason: '"Infinity" does not start with a number',
    },
    {
      name: 'not a number word',
      text: 'NaN',
      options: {},
      reason: '"NaN" does not start with a number',
    },
  ])('refuses $name ("$text")', ({ text, options, reason }) => {
    expect(parseEngineering(text, options)).toEqual({ ok: false, reason });
  });
});

describe('formatEngineering', () => {
  it.each([
    { name: 'kilo', value: 4700, options: { unit: 'Ω' }, text: '4.7 kΩ' },
    { name: 'no prefix', value: 500, options: { unit: 'Ω' }, text: '500 Ω' },
    { name: 'mega', value: 2.2e6, options: { unit: 'Ω' }, text: '2.2 MΩ' },
    { name: 'milli', value: 0.011, options: { unit: 'Ω' }, text: '11 mΩ' },
    { name: 'micro keeps 4.7', value: 4.7e-6, options: { unit: 'F' }, text: '4.7 µF' },
    { name: 'four digits by default', value: 159.155, options: { unit: 'Ω' }, text: '159.2 Ω' },
    { name: 'just below a prefix step', value: 999.9, options: {}, text: '999.9' },
    { name: 'zero', value: 0, options: { unit: 'Ω' }, text: '0 Ω' },
    { name: 'negative', value: -0.5, options: { unit: 'Ω' }, text: '-500 mΩ' },
    { name: 'compact for an input', value: 10000, options: { separator: '' }, text: '10k' },
    { name: 'not finite', value: Number.NaN, options: { unit: 'Ω' }, text: '—' },
    {
      name: 'limit in ohms, 3 decimals',
      value: 492.388,
      options: { unit: 'Ω', digits: 7, maxBaseDecimals: 3 },
      text: '492.388 Ω',
    },
    {
      name: 'limit in a fixed kilo prefix',
      value: 999.198,
      options: { unit: 'Ω', digits: 7, maxBaseDecimals: 3, exponent: 3 },
      text: '0.999198 kΩ',
    },
    {
      name: 'limit in milliohms keeps no false digits',
      value: 0.009,
      options: { unit: 'Ω', digits: 7, maxBaseDecimals: 3, exponent: -3 },
      text: '9 mΩ',
    },
    // Beyond the prefixes: a power of ten, never hundreds of digits or "e+287 T".
    {
      name: 'far above tera',
      value: 3.0090000000000005e299,
      options: { unit: 'Ω' },
      text: '3.009 × 10²⁹⁹ Ω',
    },
    {
      name: 'far above a fixed prefix',
      value: 3.0090000000000005e299,
      options: { unit: 'Ω', digits: 7, maxBaseDecimals: 3, exponent: 3 },
      text: '3.009 × 10²⁹⁹ Ω',
    },
    { name: 'far below pico', value: 1e-300, options: { unit: 'V' }, text: '10⁻³⁰⁰ V' },
    { name: 'a negative far below', value: -2.5e-20, options: {}, text: '-2.5 × 10⁻²⁰' },
    { name: 'the last prefixed', value: 999e12, options: { unit: 'Ω' }, text: '999 TΩ' },
  ])('writes $name', ({ value, options, text }) => {
    expect(formatEngineering(value, options)).toBe(text);
  });

  it('refuses a prefix it does not know', () => {
    expect(() => formatEngineering(1, { exponent: 2 })).toThrow(
      new RangeError('No SI prefix for 10^2'),
    );
  });
});

describe('formatFixed', () => {
  it.each([
    { value: 0.8551, decimals: 3, text: '0.855' },
    { value: 0.88, decimals: 3, text: '0.88' },
    { value: 20, decimals: 3, text: '20' },
    { value: 0.01536, decimals: 5, text: '0.01536' },
    { value: -0.0001, decimals: 3, text: '0' },
    { value: Number.POSITIVE_INFINITY, decimals: 3, text: '—' },
  ])('writes $value with $decimals decimals as "$text"', ({ value, decimals, text }) => {
    expect(formatFixed(value, decimals)).toBe(text);
  });
});

describe('stepLog125', () => {
  it.each([
    { name: 'up from a grid point', value: 1, direction: 1 as const, next: 2 },
    { name: 'up from 2', value: 2, direction: 1 as const, next: 5 },
    { name: 'up into the next decade', value: 5, direction: 1 as const, next: 10 },
    { name: 'down from a decade', value: 1000, direction: -1 as const, next: 500 },
    { name: 'down from 5', value: 5000, direction: -1 as const, next: 2000 },
    { name: 'up from between points', value: 4700, direction: 1 as const, next: 5000 },
    { name: 'down from between points', value: 4700, direction: -1 as const, next: 2000 },
    { name: 'down below one', value: 0.1, direction: -1 as const, next: 0.05 },
    { name: 'up small', value: 0.02, direction: 1 as const, next: 0.05 },
    {
      name: 'a product near a grid point counts as on it',
      value: 0.1 * 3 * 100,
      direction: 1 as const,
      next: 50,
    },
    { name: 'up from zero', value: 0, direction: 1 as const, next: 1 },
    { name: 'down from zero', value: 0, direction: -1 as const, next: -1 },
    { name: 'negative mirrors, up', value: -10, direction: 1 as const, next: -5 },
    { name: 'negative mirrors, down', value: -10, direction: -1 as const, next: -20 },
  ])('$name: $value → $next', ({ value, direction, next }) => {
    expect(stepLog125(value, direction)).toBe(next);
  });

  it('steps from zero by the given amount', () => {
    expect(stepLog125(0, 1, 0.001)).toBe(0.001);
  });
});
