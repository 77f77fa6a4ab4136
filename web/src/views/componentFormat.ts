// SPDX-License-Identifier: MIT
// How the component tab writes intervals: one automatic prefix for both ends, and as many
// decimals as the interval's width needs to show with two digits.
import type { ComponentQuantity, QuantityName } from '../bridge';
import { formatEngineering, prefixExponentFor } from '../lib/arb_and_log';

const PREFIX: Record<number, string> = {
  12: 'T',
  9: 'G',
  6: 'M',
  3: 'k',
  0: '',
  [-3]: 'm',
  [-6]: '\u00b5',
  [-9]: 'n',
  [-12]: 'p',
};

/** Units that take an SI prefix; D and Q have none, and degrees stay degrees. */
function prefixed(unit: string): boolean {
  return unit !== '' && unit !== '°';
}

function scale(value: number, exponent: number): number {
  return exponent >= 0 ? value / 10 ** exponent : value * 10 ** -exponent;
}

function suffix(unit: string, exponent: number): string {
  if (unit === '') return '';
  if (unit === '°') return '°';
  return ` ${PREFIX[exponent] ?? ''}${unit}`;
}

/** Decimals that show a width with two significant digits (at most 9). */
export function decimalsFor(width: number): number {
  if (!(width > 0) || !Number.isFinite(width)) return 3;
  return Math.min(9, Math.max(0, Math.ceil(-Math.log10(width) + 1e-12) + 1));
}

/**
 * "9.974 … 10.026 nF": both ends in the prefix of the larger magnitude, with the decimals that
 * make the width readable; `extra` decimals more for limits that readings are compared with.
 */
export function formatInterval(lower: number, upper: number, unit: string, extra = 0): string {
  if (!Number.isFinite(lower) || !Number.isFinite(upper)) return '\u2014';
  const exponent = prefixed(unit)
    ? prefixExponentFor(Math.max(Math.abs(lower), Math.abs(upper)))
    : 0;
  const lo = scale(lower, exponent);
  const hi = scale(upper, exponent);
  const decimals = decimalsFor(hi - lo) + extra;
  return `${lo.toFixed(decimals)} \u2026 ${hi.toFixed(decimals)}${suffix(unit, exponent)}`;
}

/** One value with four significant digits in its own prefix: "43.45 Ω", "0.002723". */
export function formatValue(value: number | null, unit: string, digits = 4): string {
  if (value === null || !Number.isFinite(value)) return value === null ? '\u221e' : '\u2014';
  if (!prefixed(unit)) {
    const text = formatEngineering(value, { digits, exponent: 0 });
    return unit === '°' ? `${text}°` : text;
  }
  return formatEngineering(value, { digits, unit });
}

/** What the page shows for a quantity: its interval, or why there is none and what is known. */
export function quantityText(q: ComponentQuantity): string {
  if (q.resolved && q.lower !== null && q.upper !== null) {
    return formatInterval(q.lower, q.upper, q.unit);
  }
  const known =
    q.at_most !== null
      ? ` (at most ${formatValue(q.at_most, q.unit)})`
      : q.at_least !== null
        ? ` (at least ${formatValue(q.at_least, q.unit)})`
        : '';
  return `${q.message ?? 'cannot be resolved at these settings'}${known}`;
}

/** The rows of the quantity table, in the order engineers read them. */
export const QUANTITY_LABELS: ReadonlyArray<readonly [QuantityName, string]> = [
  ['Cs', 'Cs (series)'],
  ['Cp', 'Cp (parallel)'],
  ['Ls', 'Ls (series)'],
  ['Lp', 'Lp (parallel)'],
  ['Rs', 'ESR Rs'],
  ['Rp', 'Rp'],
  ['Xs', 'Xs'],
  ['G', 'G'],
  ['B', 'B'],
  ['D', 'D'],
  ['Q', 'Q'],
  ['Z', '|Z|'],
  ['theta', 'θ'],
];
