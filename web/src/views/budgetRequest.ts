// SPDX-License-Identifier: MIT
// The budget's request from the tab's fields as typed, or the first reason one cannot be made.
import {
  type BudgetQuantity,
  type RowDraft,
  type Rule,
  readNumber,
  readPart,
  rowArgument,
  unitOf,
} from '../budget';
import type { Argument } from '../bridge';
import { parseEngineering } from '../lib/arb_and_log';

/** The tab's fields, as the user typed them. */
export interface BudgetFields {
  partText: string;
  dText: string;
  quantity: BudgetQuantity | '';
  coverageText: string;
  rows: readonly RowDraft[];
  nominalText: string;
  toleranceText: string;
  rule: Rule;
  ratioText: string;
  inToleranceText: string;
  pfaText: string;
}

export interface BudgetRead {
  part: { value: number; unit: string; d?: number };
  rows: { [key: string]: Argument }[];
  options: { [key: string]: Argument };
}

export function readBudget(f: BudgetFields): BudgetRead | string {
  const part = readPart(f.partText);
  if (typeof part === 'string') return `The reading: ${part}`;
  const withLoss: { value: number; unit: string; d?: number } = { ...part };
  if (f.dText.trim() !== '' && part.unit !== 'Ω') {
    const d = readNumber(f.dText, 'D');
    if (typeof d === 'string') return d;
    withLoss.d = d;
  }
  const rows: { [key: string]: Argument }[] = [];
  for (const [i, draft] of f.rows.entries()) {
    const row = rowArgument(draft, i);
    if (typeof row === 'string') return row;
    rows.push(row);
  }
  const coverage = readNumber(f.coverageText, 'The coverage probability');
  if (typeof coverage === 'string') return coverage;
  const options: { [key: string]: Argument } = { coverage: coverage / 100 };
  if (f.quantity !== '') options.quantity = f.quantity;
  if (f.toleranceText.trim() !== '' || f.nominalText.trim() !== '') {
    const unit = f.quantity === '' ? part.unit : unitOf(f.quantity, part.unit);
    const nominal = parseEngineering(f.nominalText, { units: unit ? [unit] : [] });
    if (!nominal.ok) return `The nominal value: ${nominal.reason}`;
    const tolerance = readNumber(f.toleranceText, 'The tolerance');
    if (typeof tolerance === 'string') return tolerance;
    const ratio = readNumber(f.ratioText, 'The ratio r');
    if (typeof ratio === 'string') return ratio;
    const decision: { [key: string]: Argument } = {
      nominal: nominal.value,
      percent: tolerance,
      rule: f.rule,
      r: ratio,
    };
    if (f.inToleranceText.trim() !== '') {
      const p = readNumber(f.inToleranceText, 'The in-tolerance probability');
      if (typeof p === 'string') return p;
      decision.in_tolerance = p / 100;
      if (f.pfaText.trim() !== '') {
        const pfa = readNumber(f.pfaText, 'The false-accept risk');
        if (typeof pfa === 'string') return pfa;
        decision.pfa = pfa / 100;
      }
    }
    options.decision = decision;
  }
  return { part: withLoss, rows, options };
}
