// SPDX-License-Identifier: MIT
// How the figures of a result read on the page. Where a figure has lost its meaning the service
// says what it reads as instead ("not meaningful", "no lower limit"); the page shows that text and
// keeps no rule of its own about it.
import type { FigureKey } from './bridge';
import { formatEngineering, formatFixed, prefixExponentFor } from './lib/arb_and_log';

/** The service's texts for figures that are no figures, by figure: an assessment's `instead`. */
export type Instead = Partial<Record<FigureKey, string>>;

/** How a phase or D figure reads: with its decimals, or the service's text in its place. */
export interface FigureOptions {
  decimals?: number;
  instead?: string | undefined;
}

function plusMinus(
  v: number | undefined,
  decimals: number,
  unit: string,
  instead: string | undefined,
): string {
  if (instead !== undefined) return instead;
  if (v === undefined || !Number.isFinite(v)) return '—';
  return `± ${formatFixed(v, decimals)}${unit}`;
}

/** "± 1.492 %", or "—" without a figure. */
export function percent(v: number | undefined, instead?: string): string {
  return plusMinus(v, 3, ' %', instead);
}

/** "± 0.88 °", or what the service says the phase reads as instead. */
export function degrees(v: number | undefined, options: FigureOptions = {}): string {
  return plusMinus(v, options.decimals ?? 3, ' °', options.instead);
}

/** "± 0.01536", or what the service says the D figure reads as instead. */
export function dissipation(v: number | undefined, options: FigureOptions = {}): string {
  return plusMinus(v, options.decimals ?? 5, '', options.instead);
}

/**
 * "lower … upper" in the prefix that suits the impedance the figures belong to; "up to upper
 * (no lower limit)" where the service says the lower limit bounds nothing.
 */
export function impedanceLimits(
  limits: { lower: number; upper: number } | undefined,
  imp: number | undefined,
  lowerInstead?: string,
): string {
  if (!limits) return '—';
  const options = {
    unit: 'Ω',
    digits: 7,
    maxBaseDecimals: 3,
    exponent: prefixExponentFor(imp ?? limits.upper),
  };
  const upper = formatEngineering(limits.upper, options);
  if (lowerInstead !== undefined) return `up to ${upper} (${lowerInstead})`;
  return `${formatEngineering(limits.lower, options)} … ${upper}`;
}

/** An impedance such as a reactance: "159.155 Ω". */
export function ohms(v: number): string {
  return formatEngineering(v, { unit: 'Ω', digits: 7, maxBaseDecimals: 3 });
}

/** A voltage such as a level limit: "10 mV". */
export function volts(v: number): string {
  return formatEngineering(v, { unit: 'V', digits: 6 });
}

/** A number with up to `digits` significant digits and no trailing zeros: 0.050636, 1.4924. */
export function significant(v: number, digits = 6): string {
  if (!Number.isFinite(v)) return '—';
  if (v === 0) return '0';
  return String(Number(v.toPrecision(digits)));
}
