// SPDX-License-Identifier: MIT
// How the figures of a result read on the page. A figure that has lost its meaning (a negative
// number, a phase past 90°) reads as such, never as "± -0.06".
import type { Verdict } from './assessment';
import { formatEngineering, formatFixed, prefixExponentFor } from './lib/arb_and_log';

export const NOT_MEANINGFUL = 'not meaningful';

/** How a phase or D figure reads: with its decimals, and the verdict of the point it belongs to. */
export interface PhaseOptions {
  decimals?: number;
  /** At `beyond_meaning` the service says the phase and D figures mean nothing, whatever they are. */
  verdict?: Verdict | undefined;
}

function plusMinus(
  v: number | undefined,
  decimals: number,
  unit: string,
  max = Infinity,
  lost = false,
): string {
  if (v === undefined) return '—';
  if (lost || !Number.isFinite(v) || v < 0 || v >= max) return NOT_MEANINGFUL;
  return `± ${formatFixed(v, decimals)}${unit}`;
}

/** "± 1.492 %", or "—" without a figure. */
export function percent(v: number | undefined): string {
  return plusMinus(v, 3, ' %');
}

/** "± 0.88 °"; an uncertainty of a quarter turn or more says nothing about the phase. */
export function degrees(v: number | undefined, options: PhaseOptions = {}): string {
  return plusMinus(v, options.decimals ?? 3, ' °', 90, options.verdict === 'beyond_meaning');
}

/** "± 0.01536", or "—" without a figure. */
export function dissipation(v: number | undefined, options: PhaseOptions = {}): string {
  return plusMinus(v, options.decimals ?? 5, '', Infinity, options.verdict === 'beyond_meaning');
}

/**
 * "lower … upper" in the prefix that suits the impedance the figures belong to; "up to upper"
 * when the lower limit is zero or below, which bounds nothing.
 */
export function impedanceLimits(
  limits: { lower: number; upper: number } | undefined,
  imp: number | undefined,
): string {
  if (!limits) return '—';
  const options = {
    unit: 'Ω',
    digits: 7,
    maxBaseDecimals: 3,
    exponent: prefixExponentFor(imp ?? limits.upper),
  };
  const upper = formatEngineering(limits.upper, options);
  if (!(limits.lower > 0)) return `up to ${upper} (no lower limit)`;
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
