// SPDX-License-Identifier: MIT
// The assessment of a point as the page uses it: the verdict with its reasons, the record, and
// the breakdown of how the figures were composed. Read strictly, so a malformed answer fails
// loudly instead of showing half a result.
import {
  BridgeError,
  type CalculationResult,
  FIGURE_KEYS,
  type FigureKey,
  readRecord,
} from './bridge';

import { SETTINGS, type SettingName, VERDICTS, type Verdict } from './description';

export { VERDICTS, type Verdict };

export const FACTOR_KEYS = ['Ksl', 'Kms', 'Kcl', 'Kb', 'Kt', 'Kf'] as const;
export type FactorKey = (typeof FACTOR_KEYS)[number];

export interface Breakdown {
  mode: 'AC' | 'RDC';
  /** The row of the accuracy table; null in DC resistance mode. */
  accuracy_range: {
    table: string;
    name: string;
    figure: number;
    class: 'main' | 'generous' | 'no_guarantee';
  } | null;
  basic_accuracy: { figure: number; correction: number; value: number };
  factors: Record<FactorKey, number>;
  measurement_range: { name: string; low: number; high: number };
  calibration: { impedance: number; phase: number };
  unrounded: Record<FigureKey, number>;
  rounded: Record<FigureKey, number>;
}

export interface Assessment {
  verdict: Verdict;
  reasons: string[];
  permitted_level: { min: number; max: number } | null;
  /** The settings out of their span, each with the reason about it, for its field. */
  at_setting: Partial<Record<SettingName, string>>;
  result: CalculationResult;
  /** What a figure reads as where the service says it is no figure ("not meaningful"). */
  instead: Partial<Record<FigureKey, string>>;
  breakdown: Breakdown | null;
}

function fail(what: string): never {
  throw new BridgeError('protocol', `The assessment has no valid ${what}`);
}

function object(value: unknown, what: string): Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) fail(what);
  return value as Record<string, unknown>;
}

function num(value: unknown, what: string): number {
  if (typeof value !== 'number') fail(what);
  return value;
}

function text(value: unknown, what: string): string {
  if (typeof value !== 'string') fail(what);
  return value;
}

function oneOf<T extends string>(options: readonly T[], value: unknown, what: string): T {
  const found = options.find((o) => o === value);
  if (found === undefined) fail(what);
  return found;
}

function numbers<K extends string>(
  keys: readonly K[],
  value: unknown,
  what: string,
): Record<K, number> {
  const record = object(value, what);
  return Object.fromEntries(keys.map((k) => [k, num(record[k], `${what} ${k}`)])) as Record<
    K,
    number
  >;
}

function readInstead(value: unknown): Partial<Record<FigureKey, string>> {
  const record = object(value, 'texts instead of figures');
  const out: Partial<Record<FigureKey, string>> = {};
  for (const [key, text_] of Object.entries(record)) {
    out[oneOf(FIGURE_KEYS, key, 'figure name')] = text(text_, `text instead of ${key}`);
  }
  return out;
}

const SETTING_NAMES: readonly SettingName[] = SETTINGS.map((s) => s.name);

function readAtSetting(value: unknown): Partial<Record<SettingName, string>> {
  const record = object(value, 'reasons by setting');
  const out: Partial<Record<SettingName, string>> = {};
  for (const [key, reason] of Object.entries(record)) {
    out[oneOf(SETTING_NAMES, key, 'setting name')] = text(reason, `reason about ${key}`);
  }
  return out;
}

/** A breakdown from the service's JSON; a `protocol` BridgeError when it is malformed. */
export function readBreakdown(value: unknown): Breakdown {
  const b = object(value, 'breakdown');
  const range = b.accuracy_range === null ? null : object(b.accuracy_range, 'accuracy range');
  const basic = numbers(['figure', 'correction', 'value'], b.basic_accuracy, 'basic accuracy');
  const measurement = object(b.measurement_range, 'measurement range');
  return {
    mode: oneOf(['AC', 'RDC'], b.mode, 'mode'),
    accuracy_range:
      range === null
        ? null
        : {
            table: text(range.table, 'accuracy table'),
            name: text(range.name, 'accuracy row'),
            figure: num(range.figure, 'accuracy row figure'),
            class: oneOf(['main', 'generous', 'no_guarantee'], range.class, 'accuracy row class'),
          },
    basic_accuracy: basic,
    factors: numbers(FACTOR_KEYS, b.factors, 'factor'),
    measurement_range: {
      name: text(measurement.name, 'measurement range name'),
      low: num(measurement.low, 'measurement range low'),
      high: num(measurement.high, 'measurement range high'),
    },
    calibration: numbers(['impedance', 'phase'], b.calibration, 'calibration'),
    unrounded: numbers(FIGURE_KEYS, b.unrounded, 'unrounded figure'),
    rounded: numbers(FIGURE_KEYS, b.rounded, 'rounded figure'),
  };
}

/** The assessment from the service's JSON answer; a `protocol` BridgeError when it is malformed. */
export function readAssessment(answer: unknown): Assessment {
  const a = object(answer, 'answer');
  const verdict = oneOf(VERDICTS, a.verdict, 'verdict');
  if (!Array.isArray(a.reasons)) fail('reasons');
  const level = a.permitted_level === null ? null : object(a.permitted_level, 'permitted level');
  const result = readRecord(a.result);
  if ((verdict === 'outside') === result.defined) fail('record for the verdict');
  return {
    verdict,
    reasons: a.reasons.map((r) => text(r, 'reason')),
    permitted_level:
      level === null
        ? null
        : { min: num(level.min, 'level min'), max: num(level.max, 'level max') },
    at_setting: readAtSetting(a.at_setting),
    result,
    instead: readInstead(a.instead),
    breakdown: a.breakdown === null || verdict === 'outside' ? null : readBreakdown(a.breakdown),
  };
}
