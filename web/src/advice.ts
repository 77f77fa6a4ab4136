// SPDX-License-Identifier: MIT
// The settings advisor as the page asks for it: one `advise` call for a part, what it needs and
// where the frequency may lie, and the answer's form.
import {
  BridgeError,
  type CalculationResult,
  type ComponentPart,
  callJson,
  readRecord,
} from './bridge';
import type { BudgetQuantity } from './budget';
import { type Point, type Verdict, pointArgs } from './description';

/** What the part needs of a measurement. */
export type AdviceTarget =
  | { kind: 'resolvable'; quantity: 'ESR' | 'D' | 'Q' | 'Rp' }
  | { kind: 'accuracy'; percent: number }
  | { kind: 'ratio'; tolerance: number; ratio: number }
  | { kind: 'uncertainty'; percent: number };
export type AdviceTargetKind = AdviceTarget['kind'];

/** Where the frequency may lie: the settings' own, the part's test condition, or a band. */
export type FrequencyChoice =
  | { kind: 'fixed' }
  | { kind: 'preset'; preset: string }
  | { kind: 'band'; from: number; to: number };

/** The settings a search keeps as the user has them. */
export type Pin = 'src_imp' | 'speed' | 'test_volt';

/** A setting that meets the target. */
export interface Proposal {
  /** The point: `imp` is the part's |Z| at its frequency. */
  settings: Point;
  verdict: Verdict;
  result: CalculationResult;
  /** Percent, smaller is better; null where the quantity is not resolved. */
  figure: number | null;
  ratio: number | null;
  /** The U target: U in the quantity's unit. */
  expanded: number | null;
  part_voltage: number;
  part_current: number;
  warning: string | null;
}

/** The answer of `advise`. */
export interface AdviceAnswer {
  /** Fastest first, then the most accurate. */
  proposals: Proposal[];
  searched: number;
  condition: { name: string; description: string } | null;
  uncertainty_of: BudgetQuantity | null;
  /** No proposal: the best the search reached (null where nothing is guaranteed) and why. */
  best: Proposal | null;
  limit: string | null;
}

function readProposal(value: unknown): Proposal {
  const p = value as Record<string, unknown> | null;
  if (p === null || typeof p !== 'object' || typeof p.settings !== 'object') {
    throw new BridgeError('protocol', 'The calculator answered a proposal without settings');
  }
  return { ...(p as unknown as Proposal), result: readRecord(p.result) };
}

/**
 * The fastest settings of source, speed, level (and frequency, for a band or a preset) that meet
 * what the part needs at the other settings of `point`.
 */
export async function advise(
  point: Point,
  part: ComponentPart,
  target: AdviceTarget,
  frequency: FrequencyChoice,
  pins: readonly Pin[],
): Promise<AdviceAnswer> {
  const answer = (await callJson('advise', [
    pointArgs({ ...point, mode: 'AC' }),
    { ...part },
    { ...target },
    { ...frequency },
    [...pins],
  ])) as Record<string, unknown> | null;
  if (answer === null || typeof answer !== 'object' || !Array.isArray(answer.proposals)) {
    throw new BridgeError('protocol', 'The calculator answered no advice');
  }
  const a = answer as unknown as AdviceAnswer;
  return {
    ...a,
    proposals: answer.proposals.map(readProposal),
    best: answer.best === null || answer.best === undefined ? null : readProposal(answer.best),
  };
}
