// SPDX-License-Identifier: MIT
// The answers the views show, composed from the service's calls in one place.
import { type Assessment, readAssessment } from './assessment';
import { BridgeError, type CalculationResult, assessment } from './bridge';
import { type Point, pointArgs } from './description';

export type Figures = Extract<CalculationResult, { defined: true }>;

/** The verdict, reasons, figures and breakdown of one point. */
export async function assess(p: Point, signal?: AbortSignal): Promise<Assessment> {
  return readAssessment(await assessment(pointArgs(p), signal));
}

/** A failure as the user reads it. */
export function failureText(error: unknown): string {
  if (error instanceof BridgeError && error.kind === 'zero_division') {
    return `A division by zero: the value and the frequency must not be 0 (${error.message})`;
  }
  return error instanceof Error ? error.message : String(error);
}
