// SPDX-License-Identifier: MIT
// Number helpers shared by the inputs: engineering-notation parsing and formatting, and the
// 1-2-5 logarithmic stepping of the arrow keys and the wheel.

/** The SI prefixes a field accepts, with their factors. "meg" is the circuit-simulator spelling. */
const PREFIXES: ReadonlyArray<readonly [string, number]> = [
  ['meg', 1e6],
  ['T', 1e12],
  ['G', 1e9],
  ['M', 1e6],
  ['k', 1e3],
  ['K', 1e3],
  ['m', 1e-3],
  ['u', 1e-6],
  ['\u00b5', 1e-6], // MICRO SIGN
  ['\u03bc', 1e-6], // GREEK SMALL LETTER MU, what many keyboards give
  ['n', 1e-9],
  ['p', 1e-12],
];

/** Prefixes used when formatting, from large to small, with their exponent of ten. */
const FORMAT_PREFIXES: ReadonlyArray<readonly [string, number]> = [
  ['T', 12],
  ['G', 9],
  ['M', 6],
  ['k', 3],
  ['', 0],
  ['m', -3],
  ['\u00b5', -6],
  ['n', -9],
  ['p', -12],
];

/** What a field's text may carry besides the number. */
export interface ParseOptions {
  /** Unit spellings accepted after the number (and its prefix), such as ["Hz"] or ["Ω", "ohm"]. */
  units?: readonly string[];
  /** Whether SI prefixes are accepted; false for fields like the temperature. */
  prefixes?: boolean;
  /**
   * What the field holds ("capacitance"): a text in another unit is then refused as not that
   * quantity, naming the unit it takes.
   */
  quantity?: string;
}

export type ParseResult = { ok: true; value: number } | { ok: false; reason: string };

const NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:e[+-]?\d+)?/i;

/**
 * Reads a number in engineering notation: a decimal number with an optional exponent, an optional
 * SI prefix ("k", "M", "meg", "m", "µ", "u", "n", "p", ...) and an optional unit from `units`,
 * white space allowed between them. Returns the value in base units, or the reason the text is
 * not such a number. A comma is refused rather than guessed: "1,000" could mean 1 or 1000.
 */
export function parseEngineering(text: string, options: ParseOptions = {}): ParseResult {
  const units = options.units ?? [];
  const allowPrefixes = options.prefixes ?? true;
  const trimmed = text.trim();
  if (trimmed === '') return { ok: false, reason: 'Enter a number' };
  const match = NUMBER.exec(trimmed);
  if (!match) return { ok: false, reason: `"${trimmed}" does not start with a number` };
  const mantissa = Number(match[0]);
  let rest = trimmed.slice(match[0].length).trim();

  if (rest.startsWith(',')) return { ok: false, reason: 'Use a point as the decimal mark' };
  const suffix = rest;
  const refuse = (unknown: string, prefixes: boolean): ParseResult => ({
    ok: false,
    reason:
      options.quantity !== undefined && units.length > 0
        ? `${/^[aeiou]/i.test(options.quantity) ? 'An' : 'A'} ${options.quantity} takes the unit ${units[0]}, not "${suffix}"`
        : unknownSuffix(unknown, units, prefixes),
  });
  let factor = 1;
  const unitAt = (s: string) => units.find((u) => s.toLowerCase() === u.toLowerCase());
  if (rest !== '' && unitAt(rest) === undefined) {
    const prefix = PREFIXES.find(([p]) =>
      p === 'meg' ? rest.toLowerCase().startsWith(p) : rest.startsWith(p),
    );
    if (prefix === undefined || !allowPrefixes) return refuse(rest, allowPrefixes);
    factor = prefix[1];
    rest = rest.slice(prefix[0].length).trim();
    if (rest !== '' && unitAt(rest) === undefined) return refuse(rest, false);
  }
  const value = mantissa * factor;
  if (!Number.isFinite(value)) return { ok: false, reason: 'The number is too large' };
  return { ok: true, value };
}

/** What a field accepts: its reading (units, prefixes) and its bounds. */
export interface FieldRules extends ParseOptions {
  /** The smallest accepted value. */
  min?: number | undefined;
  /** Whether `min` itself is refused. */
  minExclusive?: boolean;
  /** The reason below `min`, where "Must be at least …" would not say why. */
  minReason?: string | undefined;
  /** The largest accepted value. */
  max?: number | undefined;
}

/** The number a field's text stands for, or the reason the field refuses it. */
export function readField(text: string, rules: FieldRules): number | string {
  const parsed = parseEngineering(text, rules);
  if (!parsed.ok) return parsed.reason;
  const v = parsed.value;
  const unit = rules.units?.[0] ?? '';
  const show = (x: number) =>
    (rules.prefixes ?? true) ? formatEngineering(x, { unit }) : `${x} ${unit}`.trim();
  const { min, max } = rules;
  if (min !== undefined && (rules.minExclusive ? v <= min : v < min)) {
    if (rules.minReason !== undefined) return rules.minReason;
    return rules.minExclusive
      ? `Must be greater than ${show(min)}`
      : `Must be at least ${show(min)}`;
  }
  if (max !== undefined && v > max) return `Must be at most ${show(max)}`;
  return v;
}

function unknownSuffix(rest: string, units: readonly string[], prefixes: boolean): string {
  const expected = units.length > 0 ? `the unit ${units[0]}` : 'no unit';
  return `Unknown "${rest}": expected ${prefixes ? 'an SI prefix or ' : ''}${expected}`;
}

/** How a number is written by `formatEngineering`. */
export interface FormatOptions {
  /** Significant digits kept at most (trailing zeros dropped). Default 4. */
  digits?: number;
  /** Unit appended after the prefix, separated by a space. Default none. */
  unit?: string;
  /** Exponent of ten of a fixed prefix instead of the one that fits the magnitude. */
  exponent?: number;
  /** Decimals at most in base units: no digit finer than 10^-maxBaseDecimals is shown. */
  maxBaseDecimals?: number;
  /** Text between the number and the prefix with unit. Default one space. */
  separator?: string;
}

/**
 * Writes a number with the SI prefix that keeps its mantissa in [1, 1000) (or a fixed prefix),
 * for example 4700 as "4.7 k" and with unit "Ω" as "4.7 kΩ". Zero is written "0"; a value that
 * is not finite is written as "—", never as a number.
 */
export function formatEngineering(value: number, options: FormatOptions = {}): string {
  const unit = options.unit ?? '';
  if (!Number.isFinite(value)) return '\u2014';
  // Beyond the prefixes a prefixed number would run to hundreds of digits.
  if (value !== 0 && (Math.abs(value) >= 1e15 || Math.abs(value) < 1e-15)) {
    const number = formatScientific(value, Math.min(options.digits ?? 4, 4));
    return unit === '' ? number : `${number}${options.separator ?? ' '}${unit}`;
  }
  const exponent = options.exponent ?? prefixExponentFor(value);
  const prefix = FORMAT_PREFIXES.find(([, e]) => e === exponent);
  if (prefix === undefined) throw new RangeError(`No SI prefix for 10^${exponent}`);
  // Scaling by an exact power of ten keeps 4.7e-6 at 4.7 rather than 4.699999….
  const scaled = exponent >= 0 ? value / 10 ** exponent : value * 10 ** -exponent;
  const digits = options.digits ?? 4;
  const magnitude = scaled === 0 ? 0 : Math.floor(Math.log10(Math.abs(scaled)));
  let decimals = Math.max(0, digits - 1 - magnitude);
  if (options.maxBaseDecimals !== undefined) {
    decimals = Math.min(decimals, Math.max(0, options.maxBaseDecimals + exponent));
  }
  const number = trimZeros(scaled.toFixed(Math.min(decimals, 20)));
  const suffix = prefix[0] + unit;
  return suffix === '' ? number : `${number}${options.separator ?? ' '}${suffix}`;
}

/** The exponent (a multiple of 3 within the known prefixes) that fits the magnitude of `value`. */
export function prefixExponentFor(value: number): number {
  if (value === 0 || !Number.isFinite(value)) return 0;
  // A tiny margin so 999.9999999 (from a product) still reads as 1000 in the next prefix.
  const e = Math.floor(Math.log10(Math.abs(value)) + 1e-12);
  return Math.min(12, Math.max(-12, Math.floor(e / 3) * 3));
}

const SUPERSCRIPTS: Record<string, string> = {
  '-': '\u207b',
  '0': '\u2070',
  '1': '\u00b9',
  '2': '\u00b2',
  '3': '\u00b3',
  '4': '\u2074',
  '5': '\u2075',
  '6': '\u2076',
  '7': '\u2077',
  '8': '\u2078',
  '9': '\u2079',
};

/** "10⁶", "10⁻¹²": a power of ten as it is printed, not as code writes it. */
export function powerOfTen(exponent: number): string {
  return `10${[...String(exponent)].map((c) => SUPERSCRIPTS[c] ?? c).join('')}`;
}

/**
 * "3.009 × 10²⁹⁸": a number far beyond the SI prefixes, with at most `digits` significant digits
 * (trailing zeros dropped); a mantissa of 1 is left out ("10⁻⁷").
 */
export function formatScientific(value: number, digits = 4): string {
  if (!Number.isFinite(value)) return '\u2014';
  if (value === 0) return '0';
  const [mantissa, exponent] = value.toExponential(Math.max(0, digits - 1)).split('e');
  const m = trimZeros(mantissa!);
  const power = powerOfTen(Number(exponent));
  if (m === '1') return power;
  if (m === '-1') return `\u2212${power}`;
  return `${m} \u00d7 ${power}`;
}

/** Writes `value` with at most `decimals` decimals and no trailing zeros: 0.88 stays "0.88". */
export function formatFixed(value: number, decimals: number): string {
  if (!Number.isFinite(value)) return '\u2014';
  return trimZeros(value.toFixed(decimals));
}

function trimZeros(text: string): string {
  const trimmed = text.includes('.') ? text.replace(/\.?0+$/, '') : text;
  return trimmed === '-0' ? '0' : trimmed;
}

/** The mantissas of the logarithmic grid within one decade. */
const GRID = [1, 2, 5] as const;

/**
 * The next value on the 1-2-5 grid (…, 0.5, 1, 2, 5, 10, 20, …) above (`direction` 1) or below
 * (`direction` -1) `value`. A value on the grid moves one step; one between grid points moves to
 * the neighbour on that side. Negative values mirror the grid; zero steps to ±`fromZero`.
 */
export function stepLog125(value: number, direction: 1 | -1, fromZero = 1): number {
  if (!Number.isFinite(value)) return value;
  if (value === 0) return direction * fromZero;
  if (value < 0) return -stepLog125(-value, direction === 1 ? -1 : 1, fromZero);
  const decade = Math.floor(Math.log10(value));
  // Grid points of this decade and its neighbours, exact as decimal texts are.
  const candidates: number[] = [];
  for (let d = decade - 1; d <= decade + 1; d++) {
    for (const m of GRID) candidates.push(Number(`${m}e${d}`));
  }
  const tolerance = value * 1e-9;
  if (direction === 1) {
    const next = candidates.find((c) => c > value + tolerance);
    return next ?? value * 10;
  }
  const below = candidates.filter((c) => c < value - tolerance);
  return below[below.length - 1] ?? value / 10;
}
