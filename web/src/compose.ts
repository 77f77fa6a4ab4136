// SPDX-License-Identifier: MIT
// The answers the views show, composed from the service's calls in one place.
import { type Assessment, readAssessment } from './assessment';
import { BridgeError, type CalculationResult, assessment } from './bridge';
import { type Point, pointArgs } from './settings';

export type Figures = Extract<CalculationResult, { defined: true }>;

/** The verdict, reasons, figures and breakdown of one point. */
export async function assess(p: Point): Promise<Assessment> {
  return readAssessment(await assessment(...pointArgs(p)));
}

/** A measurement range: its name and the |Z| span it covers, ohms. */
export interface MeasurementRange {
  name: string;
  low: number;
  high: number;
}

/** The most ranges a walk visits; the instruments have far fewer. */
const MAX_RANGES = 16;

/**
 * The measurement ranges at the point's frequency and settings, low to high: the point's own
 * range from its assessment, then each neighbour just beyond a border, until a point has no
 * accuracy statement or the span ends.
 */
export async function measurementRanges(
  p: Point,
  span: readonly [number, number] = [1e-3, 1e9],
): Promise<MeasurementRange[]> {
  const rangeAt = async (imp: number) => (await assess({ ...p, imp })).breakdown?.measurement_range;
  // Start at the point, or where the instrument has a statement at this frequency.
  let here: MeasurementRange | undefined;
  for (const imp of [p.imp, 10, 1000, 1, 1e5, 0.1, 1e7]) {
    if (imp < span[0] || imp > span[1]) continue;
    here = await rangeAt(imp);
    if (here) break;
  }
  if (!here) return [];
  const ranges: MeasurementRange[] = [here];
  for (let r = here; ranges.length < MAX_RANGES && r.high < span[1];) {
    const next = await rangeAt(r.high * (1 + 1e-9));
    if (!next || next.name === r.name) break;
    ranges.push(next);
    r = next;
  }
  for (let r = here; ranges.length < MAX_RANGES && r.low > span[0];) {
    const next = await rangeAt(r.low * (1 - 1e-9));
    if (!next || next.name === r.name) break;
    ranges.unshift(next);
    r = next;
  }
  return ranges;
}

/** A failure as the user reads it. */
export function failureText(error: unknown): string {
  if (error instanceof BridgeError && error.kind === 'zero_division') {
    return `A division by zero: the value and the frequency must not be 0 (${error.message})`;
  }
  return error instanceof Error ? error.message : String(error);
}
