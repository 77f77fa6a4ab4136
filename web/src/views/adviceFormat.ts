// SPDX-License-Identifier: MIT
// How the "Best settings" panel words a proposal, its figure, the level at the part, and which
// field a refused request is about.
import type { AdviceTarget, Proposal } from '../advice';
import type { BudgetQuantity } from '../budget';
import { SOURCES, SPEEDS, labelOf } from '../choices';
import { percent } from '../format';
import { formatEngineering } from '../lib/arb_and_log';

/** "Slow speed at 1 V, 100 Ω source, 1 kHz". */
export function proposalTitle(p: Proposal): string {
  const s = p.settings;
  const level = formatEngineering(s.test_volt, { unit: 'V', digits: 3 });
  const f = formatEngineering(s.freq, { unit: 'Hz', digits: 4 });
  return `${labelOf(SPEEDS, s.speed)} speed at ${level}, ${labelOf(SOURCES, s.src_imp)} source, ${f}`;
}

/** Three significant digits, no trailing zeros: 6.3, 0.0925, 12.5. */
function short(v: number): string {
  return String(Number(v.toPrecision(3)));
}

/** What the target is judged by at a proposal, as the user reads it. */
export function figureText(
  target: AdviceTarget,
  p: Proposal,
  of: BudgetQuantity | null = null,
): string {
  switch (target.kind) {
    case 'resolvable':
      return p.figure === null
        ? `${target.quantity} not resolved`
        : `${target.quantity} within ± ${short(p.figure)} %`;
    case 'accuracy':
      return `|Z| within ± ${short(p.figure ?? NaN)} %`;
    case 'ratio':
      return p.ratio === null
        ? 'no ratio: the value is not resolved'
        : `${p.ratio.toFixed(1)} : 1 (value ± ${short(p.figure ?? NaN)} %)`;
    case 'uncertainty':
      return `U${of ? `(${of === 'theta' ? 'θ' : of})` : ''} = ${short(p.figure ?? NaN)} %`;
  }
}

/** The |Z| accuracy of a proposal, beside its figure. */
export function accuracyText(p: Proposal): string {
  return `|Z| accuracy ${p.result.defined ? percent(p.result.abs_acc) : '—'}`;
}

/** "997 mV and 627 µA at the part". */
export function levelText(p: Proposal): string {
  const v = formatEngineering(p.part_voltage, { unit: 'V', digits: 3 });
  const i = formatEngineering(p.part_current, { unit: 'A', digits: 3 });
  return `${v} and ${i} at the part`;
}

/** The target in words, for the report and the list's heading. */
export function targetText(target: AdviceTarget): string {
  switch (target.kind) {
    case 'resolvable':
      return `${target.quantity} resolvable`;
    case 'accuracy':
      return `|Z| accuracy at most ${target.percent} %`;
    case 'ratio':
      return `± ${target.tolerance} % at ${target.ratio} : 1`;
    case 'uncertainty':
      return `U at most ${target.percent} %`;
  }
}

/** The panel's fields a refusal can be about. */
export type AdviceField = 'target' | 'frequency' | 'band' | 'pins';

/** The field whose input an `arguments` refusal of `advise` names. */
export function fieldOf(message: string): AdviceField {
  if (/\bband\b/.test(message)) return 'band';
  if (/frequency is pinned|preset|test condition/.test(message)) return 'frequency';
  if (/\bpinned\b|to pin/.test(message)) return 'pins';
  return 'target';
}

/** The service's refusal without its operation's name ("advise: "), capitalised. */
export function refusalText(message: string): string {
  const text = message.replace(/^advise:\s*/, '');
  return text.charAt(0).toUpperCase() + text.slice(1);
}
