// SPDX-License-Identifier: MIT
// How the figures of a result read on the page. Where a figure has lost its meaning the service
// says what it reads as instead ("not meaningful", "no lower limit"); the page shows that text and
// keeps no rule of its own about it.
import type { FigureKey } from './bridge';
import { FIGURES } from './description';
import {
  formatEngineering,
  formatScientific,
  powerOfTen,
  prefixExponentFor,
} from './lib/arb_and_log';

/** The service's texts for figures that are no figures, by figure: an assessment's `instead`. */
export type Instead = Partial<Record<FigureKey, string>>;

/** How a phase or D figure reads: with its decimals, or the service's text in its place. */
export interface FigureOptions {
  decimals?: number;
  instead?: string | undefined;
}

const FIGURE_ROWS = Object.fromEntries(FIGURES.map((f) => [f.name, f])) as Record<
  FigureKey,
  (typeof FIGURES)[number]
>;

/** Each figure's one name, on every tab, in reports and exports: the service's table's. */
export const FIGURE_NAMES = Object.fromEntries(FIGURES.map((f) => [f.name, f.meaning])) as Record<
  FigureKey,
  string
>;

/** The decimals of a figure as the service rounds it. */
export function figureDecimals(key: FigureKey): number {
  return FIGURE_ROWS[key].decimals;
}

/** Where a figure's digits stop saying anything: it reads as "beyond 10⁶ %" instead. */
export const BEYOND = 1e6;

function plusMinus(
  v: number | undefined,
  decimals: number,
  unit: string,
  instead: string | undefined,
): string {
  if (instead !== undefined) return instead;
  if (v === undefined || !Number.isFinite(v)) return '—';
  if (Math.abs(v) >= BEYOND) return `beyond ${powerOfTen(Math.log10(BEYOND))}${unit}`;
  // Every decimal the service keeps, zeros too, so that 0.300 % stands as such beside 0.301 %.
  const text = v.toFixed(decimals);
  return `± ${/^-0\.?0*$/.test(text) ? text.slice(1) : text}${unit}`;
}

/**
 * A figure of the record as it reads everywhere: "± 1.492 %", "± 0.85510 °", "± 0.01536", with
 * the decimals the service rounds it to; "—" without a figure; the service's text where it says
 * the figure is none ("not meaningful").
 */
export function figureText(key: FigureKey, v: number | undefined, instead?: string): string {
  const unit = FIGURE_ROWS[key].unit;
  return plusMinus(v, figureDecimals(key), unit === '' ? '' : ` ${unit}`, instead);
}

/** An accuracy in percent with the figures' decimals, "± 1.492 %", or "—" without a figure. */
export function percent(v: number | undefined, instead?: string): string {
  return figureText('abs_acc', v, instead);
}

/** "± 0.880 °", or what the service says the phase reads as instead. */
export function degrees(v: number | undefined, options: FigureOptions = {}): string {
  return plusMinus(v, options.decimals ?? figureDecimals('abs_pha'), ' °', options.instead);
}

/** "± 0.01536", or what the service says the D figure reads as instead. */
export function dissipation(v: number | undefined, options: FigureOptions = {}): string {
  return plusMinus(v, options.decimals ?? figureDecimals('abs_d'), '', options.instead);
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
  if (Math.abs(v) >= 1e15 || Math.abs(v) < 1e-6) return formatScientific(v, digits);
  return String(Number(v.toPrecision(digits)));
}

/**
 * The entries with the least figure as it is shown (at the figure's decimals), so that two
 * entries that read alike are both best; none without a figure. `mark` gives the words after
 * an entry: " (best)", " (tied best)" where several share it, "" for the others.
 */
export function bestOf<T>(
  entries: readonly T[],
  value: (entry: T) => number | null,
  key: FigureKey = 'abs_acc',
): { best: ReadonlySet<T>; mark: (entry: T) => string } {
  const shown = (v: number) => Number(v.toFixed(figureDecimals(key)));
  const values = entries.map((e) => value(e)).filter((v): v is number => v !== null);
  const least = values.length > 0 ? Math.min(...values.map(shown)) : null;
  const best = new Set(
    entries.filter((e) => {
      const v = value(e);
      return v !== null && least !== null && shown(v) === least;
    }),
  );
  return {
    best,
    mark: (e) => (best.has(e) ? (best.size > 1 ? ' (tied best)' : ' (best)') : ''),
  };
}
