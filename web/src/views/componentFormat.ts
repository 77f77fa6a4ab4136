// SPDX-License-Identifier: MIT
// How the component tab writes values and intervals: values with one count of significant digits,
// interval ends with the same decimals, as many as the width needs to show with two digits.
import type { ComponentQuantity, QuantityName } from '../bridge';
import { significant } from '../format';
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

/** Significant digits of every single value on the tab, trailing zeros dropped: "95.172 nF". */
export const VALUE_DIGITS = 6;

/** Significant digits the larger end of a prefixed interval, or a lone bound, shows at least. */
const INTERVAL_DIGITS = 4;

/** Where the smaller end is this much below the larger one, a shared prefix would read 0.000. */
const SHARED_PREFIX_SPAN = 1e3;

function fixed(value: number, decimals: number): string {
  // An exact zero has no digits to match its neighbour's, and -0 would read as a sign.
  return value === 0 ? '0' : value.toFixed(decimals);
}

/**
 * "9.974 … 10.026 nF": both ends in the prefix of the larger magnitude with the same decimals,
 * as many as the width needs and at least four significant digits; "0 S … 1.2 µS" where the
 * ends lie decades apart, each in its own prefix with the same significant digits. `extra`
 * decimals (digits) more for limits that readings are compared with.
 */
export function formatInterval(lower: number, upper: number, unit: string, extra = 0): string {
  if (!Number.isFinite(lower) || !Number.isFinite(upper)) return '\u2014';
  const large = Math.max(Math.abs(lower), Math.abs(upper));
  const small = Math.min(Math.abs(lower), Math.abs(upper));
  if (prefixed(unit) && large > 0 && (small * SHARED_PREFIX_SPAN < large || lower * upper < 0)) {
    const end = (v: number) => formatEngineering(v, { unit, digits: INTERVAL_DIGITS - 1 + extra });
    return `${end(lower)} \u2026 ${end(upper)}`;
  }
  const exponent = prefixed(unit) ? prefixExponentFor(large) : 0;
  const lo = scale(lower, exponent);
  const hi = scale(upper, exponent);
  const magnitude = Math.max(Math.abs(lo), Math.abs(hi));
  const leading = magnitude > 0 ? Math.floor(Math.log10(magnitude) + 1e-12) : 0;
  const bySignificance = prefixed(unit) ? Math.max(0, INTERVAL_DIGITS - 1 - leading) : 0;
  const decimals = Math.min(9, Math.max(decimalsFor(hi - lo), bySignificance) + extra);
  return `${fixed(lo, decimals)} \u2026 ${fixed(hi, decimals)}${suffix(unit, exponent)}`;
}

/**
 * Limits that are exact, such as nominal ± tolerance: "95 … 105 nF", one prefix for both ends
 * and no zeros the value does not have.
 */
export function exactInterval(lower: number, upper: number, unit: string): string {
  if (!Number.isFinite(lower) || !Number.isFinite(upper)) return '\u2014';
  const exponent = prefixed(unit)
    ? prefixExponentFor(Math.max(Math.abs(lower), Math.abs(upper)))
    : 0;
  const end = (v: number) => significant(scale(v, exponent), VALUE_DIGITS);
  return `${end(lower)} \u2026 ${end(upper)}${suffix(unit, exponent)}`;
}

/** One value in its own prefix, trailing zeros dropped: "43.45 Ω", "0.002723". */
export function formatValue(value: number | null, unit: string, digits = 4): string {
  if (value === null || !Number.isFinite(value)) return value === null ? '\u221e' : '\u2014';
  if (!prefixed(unit)) {
    const text = formatEngineering(value, { digits, exponent: 0 });
    return unit === '°' ? `${text}°` : text;
  }
  return formatEngineering(value, { digits, unit });
}

/** A value of the part or of a quantity as the component tab shows it. */
export function partValue(value: number | null, unit: string): string {
  return formatValue(value, unit, VALUE_DIGITS);
}

/** What the page shows for a quantity: its interval, or why there is none and what is known. */
export function quantityText(q: ComponentQuantity): string {
  if (q.resolved && q.lower !== null && q.upper !== null) {
    return formatInterval(q.lower, q.upper, q.unit);
  }
  const known =
    q.at_most !== null
      ? ` (at most ${formatValue(q.at_most, q.unit, INTERVAL_DIGITS)})`
      : q.at_least !== null
        ? ` (at least ${formatValue(q.at_least, q.unit, INTERVAL_DIGITS)})`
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
