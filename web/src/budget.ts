// SPDX-License-Identifier: MIT
// The uncertainty budget as the page asks for it: the rows the user edits, read into the
// arguments of `budget`, and the answer's form.
import { type Argument, BridgeError, callJson } from './bridge';
import { numberRow } from './description';
import { BUDGET_QUANTITIES } from './generated/description';
import { parseEngineering } from './lib/arb_and_log';

export type Distribution = 'normal' | 'rectangular' | 'triangular' | 'u_shaped';
export type RowKind = 'readings' | 'resolution' | 'compensation' | 'temperature' | 'free';
export type Target = 'impedance' | 'phase' | 'quantity';
export type Rule = 'simple' | 'guard_banded' | 'non_binary';
export type DecisionName = 'pass' | 'conditional_pass' | 'conditional_fail' | 'fail';
/** A quantity a budget is for, as the service names it. */
export type BudgetQuantity = (typeof BUDGET_QUANTITIES)[number]['name'];

export const DISTRIBUTIONS: ReadonlyArray<readonly [Distribution, string]> = [
  ['normal', 'normal'],
  ['rectangular', 'rectangular'],
  ['triangular', 'triangular'],
  ['u_shaped', 'U-shaped'],
];
export const ROW_KINDS: ReadonlyArray<readonly [RowKind, string]> = [
  ['readings', 'Repeated readings (Type A)'],
  ['resolution', 'Resolution (one digit)'],
  ['compensation', 'Open/short residuals'],
  ['temperature', 'Temperature coefficient'],
  ['free', 'Other contribution'],
];
export const TARGETS: ReadonlyArray<readonly [Target, string]> = [
  ['quantity', 'the quantity'],
  ['impedance', '|Z|, %'],
  ['phase', 'θ, °'],
];
export const RULES: ReadonlyArray<readonly [Rule, string]> = [
  ['simple', 'Simple acceptance (w = 0)'],
  ['guard_banded', 'Binary with a guard band w = r·U'],
  ['non_binary', 'Non-binary (conditional pass and fail)'],
];
const QUANTITY_LABELS: Partial<Record<BudgetQuantity, string>> = { Z: '|Z|', theta: 'θ' };
/** The quantities to choose from, the service's own order, after the part's default. */
export const QUANTITIES: ReadonlyArray<readonly [BudgetQuantity | '', string]> = [
  ['', "The part's own"],
  ...BUDGET_QUANTITIES.map((q) => [q.name, QUANTITY_LABELS[q.name] ?? q.name] as const),
];

export const DECISION_TEXT: Record<DecisionName, string> = {
  pass: 'Pass',
  conditional_pass: 'Conditional pass',
  conditional_fail: 'Conditional fail',
  fail: 'Fail',
};

/** A row as the user edits it: texts, read when the budget is asked for. */
export interface RowDraft {
  id: number;
  name: string;
  kind: RowKind;
  /** readings: the list; resolution: one digit; compensation: Zs (Ω); temperature: ppm/K; free: the value. */
  value: string;
  /** compensation: Yo (S); temperature: ΔT (K). */
  second: string;
  distribution: Distribution;
  /** Empty: the distribution's own. */
  divisor: string;
  /** Empty: infinite. */
  dof: string;
  target: Target;
}

let nextId = 1;

export function newRow(kind: RowKind): RowDraft {
  const names: Record<RowKind, string> = {
    readings: 'repeatability',
    resolution: 'resolution',
    compensation: 'open/short',
    temperature: 'temperature',
    free: 'reference',
  };
  return {
    id: nextId++,
    name: names[kind],
    kind,
    value: '',
    second: '',
    distribution: 'normal',
    divisor: '',
    dof: '',
    target: 'quantity',
  };
}

/** A number with an optional SI prefix ("5m", "1n", "0.02"), or why the text is none. */
export function readNumber(text: string, what: string): number | string {
  const parsed = parseEngineering(text, {});
  return parsed.ok ? parsed.value : `${what}: ${parsed.reason}`;
}

/** The readings of a Type A row: numbers separated by commas, semicolons or spaces. */
export function readReadings(text: string): number[] | string {
  const items = text.split(/[\s,;]+/).filter((s) => s !== '');
  const out: number[] = [];
  for (const item of items) {
    const v = readNumber(item, 'a reading');
    if (typeof v === 'string') return v;
    out.push(v);
  }
  return out;
}

/** The row as `budget` takes it, or the reason it cannot be read (named after the row). */
export function rowArgument(row: RowDraft, index: number): { [key: string]: Argument } | string {
  const label = `Row ${index + 1}${row.name ? ` (${row.name})` : ''}`;
  const out: { [key: string]: Argument } = { name: row.name, kind: row.kind };
  const number = (text: string, what: string) => readNumber(text, `${label}, ${what}`);
  const set = (key: string, text: string, what: string): string | undefined => {
    const v = number(text, what);
    if (typeof v === 'string') return v;
    out[key] = v;
    return undefined;
  };
  let failed: string | undefined;
  switch (row.kind) {
    case 'readings': {
      const readings = readReadings(row.value);
      if (typeof readings === 'string') return `${label}: ${readings}`;
      out.readings = readings;
      break;
    }
    case 'resolution':
      failed = set('value', row.value, 'the digit');
      out.target = row.target;
      break;
    case 'compensation':
      failed = set('short_impedance', row.value || '0', 'the short residual');
      failed ??= set('open_admittance', row.second || '0', 'the open residual');
      break;
    case 'temperature':
      failed = set('coefficient', row.value, 'the coefficient');
      failed ??= set('delta_t', row.second, 'the temperature difference');
      break;
    case 'free':
      failed = set('value', row.value, 'the value');
      out.distribution = row.distribution;
      out.target = row.target;
      if (row.divisor.trim() !== '') failed ??= set('divisor', row.divisor, 'the divisor');
      break;
  }
  if (row.kind !== 'readings' && row.dof.trim() !== '' && row.dof.trim() !== '∞') {
    failed ??= set('dof', row.dof, 'ν');
  }
  return failed ?? out;
}

// --- the answer -------------------------------------------------------------------------------

export interface BudgetTerm {
  name: string;
  value: number;
  unit: string;
}

export interface BudgetRow {
  name: string;
  kind: RowKind | 'instrument';
  type: 'A' | 'B';
  target: Target;
  distribution: Distribution;
  value: number;
  divisor: number;
  u: number;
  sensitivity: number;
  contribution: number;
  /** null: infinite. */
  dof: number | null;
  share: number;
  terms: BudgetTerm[];
  readings: { n: number; mean: number; s: number; u: number; dof: number } | null;
}

export interface Limits {
  lower: number | null;
  upper: number | null;
}

export interface Risk {
  pfa: number;
  pfr: number;
}

export interface BudgetDecision {
  limits: Limits;
  rule: Rule;
  r: number;
  conformance: number;
  decision: DecisionName;
  outcomes: { rule: Rule; guard_band: number; acceptance: Limits; decision: DecisionName }[];
  prior: { mean: number; sigma: number } | null;
  risk: Risk | null;
  pfa_target: number | null;
  pfa_guard_band: number | null;
  pfa_guard_band_risk: Risk | null;
}

export interface MonteCarlo {
  mean: number;
  u: number;
  low: number;
  high: number;
  trials: number;
  converged: boolean;
  tolerance: number;
  agrees: boolean;
  disagreement: 'none' | 'shape' | 'nonlinear';
}

export interface BudgetAnswer {
  part: {
    kind: 'capacitor' | 'inductor' | 'resistor';
    circuit: 'series' | 'parallel';
    impedance: number;
    phase: number;
    frequency: number;
  };
  quantity: BudgetQuantity;
  unit: string;
  value: number;
  verdict: string;
  reasons: string[];
  rows: BudgetRow[];
  combined: number;
  relative: number | null;
  dof: number | null;
  coverage: number;
  k: number;
  expanded: number;
  monte_carlo: MonteCarlo | null;
  monte_carlo_error: string | null;
  decision: BudgetDecision | null;
}

/** The arguments of `budget` beside the settings. */
export interface BudgetRequest {
  part: { value: number; unit: string; d?: number };
  rows: { [key: string]: Argument }[];
  options: { [key: string]: Argument };
}

/** The budget of a part's measurement at the ten settings (their impedance is the part's). */
export async function budget(
  settings: readonly (string | number)[],
  request: BudgetRequest,
): Promise<BudgetAnswer> {
  const answer = (await callJson('budget', [
    settings,
    { ...request.part },
    request.rows,
    request.options,
  ])) as Record<string, unknown> | null;
  if (answer === null || typeof answer !== 'object' || !Array.isArray(answer.rows)) {
    throw new BridgeError('protocol', 'The calculator answered no budget');
  }
  return answer as unknown as BudgetAnswer;
}

/** What the Monte Carlo run says beside y ± U. */
export function monteCarloNote(m: MonteCarlo): string {
  switch (m.disagreement) {
    case 'none':
      return 'Agrees with y ± U.';
    case 'shape':
      return 'Differs from y ± U by the shape of the inputs (a rectangular row leads, or few readings): the same u, another interval.';
    case 'nonlinear':
      return 'Differs from y ± U: the quantity is not linear within the uncertainty here. Prefer the Monte Carlo interval.';
  }
}

const PART_UNITS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ['F', ['F']],
  ['H', ['H']],
  // A resistor's reading takes what the impedance field takes.
  ['Ω', numberRow('imp').spellings],
];

/** The part's reading with its unit ("104.9 nF", "10 µH", "500 Ω"), or why it is none. */
export function readPart(text: string): { value: number; unit: string } | string {
  const trimmed = text.trim();
  for (const [unit, spellings] of PART_UNITS) {
    if (!spellings.some((s) => trimmed.toLowerCase().endsWith(s.toLowerCase()))) continue;
    const parsed = parseEngineering(trimmed, { units: spellings });
    if (parsed.ok) return { value: parsed.value, unit };
  }
  return 'Give the reading with its unit: F (104.9 nF), H (10 µH) or Ω (500 Ω)';
}

/** The unit of a quantity as the service answers it; the part's own for the part's default. */
export function unitOf(quantity: BudgetQuantity, part: string): string {
  return BUDGET_QUANTITIES.find((q) => q.name === quantity)?.unit ?? part;
}
