// SPDX-License-Identifier: MIT
// The answers that take more than one call of the service, composed in one place so the views
// only show them.
import {
  BridgeError,
  type CalculationResult,
  type CapacitanceUnit,
  type ComponentLimits,
  type InductanceUnit,
  calc_back_cap,
  calc_back_ind,
  calc_imp_cap,
  calc_imp_ind,
  calculation,
} from './bridge';
import { outOfRangeHints } from './hints';
import { type Point, pointArgs } from './settings';

export type Figures = Extract<CalculationResult, { defined: true }>;

/** The accuracy of a point: its figures, or why there are none. */
export type Accuracy = { defined: true; figures: Figures } | { defined: false; reasons: string[] };

export async function accuracyAt(p: Point): Promise<Accuracy> {
  const result = await calculation(...pointArgs(p));
  return result.defined
    ? { defined: true, figures: result }
    : { defined: false, reasons: outOfRangeHints(p) };
}

/** A capacitor or an inductor: its value in `unit` at the frequency `freq`. */
export type Part =
  | { kind: 'cap'; value: number; unit: CapacitanceUnit; freq: number }
  | { kind: 'ind'; value: number; unit: InductanceUnit; freq: number };

/** Units with their factor to farads or henries. */
export const CAPACITANCE_UNITS: ReadonlyArray<readonly [CapacitanceUnit, number]> = [
  ['pF', 1e-12],
  ['nF', 1e-9],
  ['\u00b5F', 1e-6],
  ['mF', 1e-3],
];
export const INDUCTANCE_UNITS: ReadonlyArray<readonly [InductanceUnit, number]> = [
  ['nH', 1e-9],
  ['\u00b5H', 1e-6],
  ['mH', 1e-3],
  ['H', 1],
];

function factorOf<U extends string>(units: ReadonlyArray<readonly [U, number]>, unit: U): number {
  const entry = units.find(([u]) => u === unit);
  if (entry === undefined) throw new BridgeError('value', `Unknown unit ${unit}`);
  return entry[1];
}

/** A part's reactance, and its accuracy with the limits in its own unit, in AC mode. */
export interface PartAccuracy {
  reactance: number;
  accuracy: Accuracy;
  limits?: ComponentLimits;
}

/**
 * The reactance of the part, the accuracy of measuring it with the other settings of `settings`
 * (its frequency replaces theirs; the mode is AC), and its value limits from the impedance limits.
 */
export async function partAccuracy(
  settings: Omit<Point, 'imp' | 'freq' | 'mode'>,
  part: Part,
): Promise<PartAccuracy> {
  const f = part.freq;
  const reactance =
    part.kind === 'cap'
      ? await calc_imp_cap(f, part.value * factorOf(CAPACITANCE_UNITS, part.unit), part.unit)
      : await calc_imp_ind(f, part.value * factorOf(INDUCTANCE_UNITS, part.unit), part.unit);
  const accuracy = await accuracyAt({ ...settings, imp: reactance, freq: f, mode: 'AC' });
  if (!accuracy.defined) return { reactance, accuracy };
  const { lower, upper, abs_pha } = accuracy.figures;
  const limits =
    part.kind === 'cap'
      ? await calc_back_cap(f, lower, upper, part.unit, abs_pha)
      : await calc_back_ind(f, lower, upper, part.unit, abs_pha);
  return { reactance, accuracy, limits };
}

/** A failure as the user reads it. */
export function failureText(error: unknown): string {
  if (error instanceof BridgeError && error.kind === 'zero_division') {
    return `A division by zero: the value and the frequency must not be 0 (${error.message})`;
  }
  return error instanceof Error ? error.message : String(error);
}
