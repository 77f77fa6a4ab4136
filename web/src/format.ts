// SPDX-License-Identifier: MIT
// How the figures of a result read on the page.
import { formatEngineering, formatFixed, prefixExponentFor } from './lib/arb_and_log';

/** "± 1.492 %", or "—" without a figure. */
export function percent(v: number | undefined): string {
  return v === undefined ? '—' : `± ${formatFixed(v, 3)} %`;
}

/** "± 0.855 °", or "—" without a figure. */
export function degrees(v: number | undefined): string {
  return v === undefined ? '—' : `± ${formatFixed(v, 3)} °`;
}

/** "± 0.01536", or "—" without a figure. */
export function dissipation(v: number | undefined): string {
  return v === undefined ? '—' : `± ${formatFixed(v, 5)}`;
}

/** "lower … upper" in the prefix that suits the impedance the figures belong to. */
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
  return `${formatEngineering(limits.lower, options)} … ${formatEngineering(limits.upper, options)}`;
}

/** An impedance such as a reactance: "159.155 Ω". */
export function ohms(v: number): string {
  return formatEngineering(v, { unit: 'Ω', digits: 7, maxBaseDecimals: 3 });
}
