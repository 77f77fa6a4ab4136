// SPDX-License-Identifier: MIT
// How the budget's figures read, on the tab and in its report alike: values in their row's
// target, probabilities, zones, sensitivities, a row's terms and a rule's name.
import {
  type BudgetQuantity,
  type BudgetTerm,
  type Limits,
  RULES,
  type Rule,
  type Target,
} from '../budget';
import { formatValue } from './componentFormat';

/** The value in the unit of a row's target: % of |Z|, degrees, or the quantity's own. */
export function inTarget(v: number, target: Target, unit: string): string {
  if (target === 'impedance') return `${formatValue(v, '')} %`;
  if (target === 'phase') return formatValue(v, '°');
  return formatValue(v, unit);
}

export function percent(p: number, digits = 4): string {
  return `${formatValue(p * 100, '', digits)} %`;
}

export function zone(l: Limits, unit: string): string {
  if (l.lower !== null && l.upper !== null && l.lower > l.upper) return 'none';
  const end = (v: number | null, sign: string) =>
    v === null ? `${sign}∞` : formatValue(v, unit, 6);
  return `${end(l.lower, '−')} … ${end(l.upper, '')}`;
}

/** A sensitivity in four significant digits, in exponent form when far from 1. */
export function sensitivity(c: number): string {
  if (c === 0) return '0';
  const magnitude = Math.abs(c);
  return magnitude >= 1e-3 && magnitude < 1e4 ? formatValue(c, '') : c.toExponential(3);
}

export function quantityLabel(q: BudgetQuantity): string {
  return q === 'Z' ? '|Z|' : q === 'theta' ? 'θ' : q;
}

/** A row's terms in one line: "Zs 5 mΩ · Yo 1 nS". */
export function termsText(terms: readonly BudgetTerm[]): string {
  return terms
    .map(
      (t) =>
        `${t.name} ${t.unit === '%' ? `${formatValue(t.value, '')} %` : formatValue(t.value, t.unit)}`,
    )
    .join(' · ');
}

export function ruleText(r: Rule): string {
  return RULES.find(([x]) => x === r)?.[1] ?? r;
}
