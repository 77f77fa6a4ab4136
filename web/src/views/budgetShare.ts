// SPDX-License-Identifier: MIT
// Keeping and sharing a budget: the report of the "Uncertainty and decision" tab as text, JSON,
// CSV and on paper, in the component report's form.
import type { BudgetAnswer } from '../budget';
import { DECISION_TEXT, DISTRIBUTIONS, monteCarloNote } from '../budget';
import type { SettingsStore } from '../settings';
import { inTarget, percent, ruleText, termsText, zone } from './budgetFormat';
import { formatValue } from './componentFormat';
import { type Report, acSettingsRows } from './share';

/** Everything the tab shows, as the shared report's plain data. */
export function budgetReport(store: SettingsStore, reading: string, a: BudgetAnswer): Report {
  const unit = a.unit;
  const settings: Array<[string, string]> = [...acSettingsRows(store), ['Reading', reading]];
  const figures: Array<[string, string]> = [
    [`${a.quantity}`, formatValue(a.value, unit, 6)],
    ['Combined standard uncertainty u_c', formatValue(a.combined, unit)],
    ['Effective degrees of freedom ν_eff', a.dof === null ? '∞' : formatValue(a.dof, '', 3)],
    [`Coverage factor k (${formatValue(a.coverage * 100, '', 4)} %)`, a.k.toFixed(3)],
    ['Expanded uncertainty U', `± ${formatValue(a.expanded, unit)}`],
  ];
  const quantities: Array<[string, string, string]> = a.rows.map((r) => [
    `${r.name} (type ${r.type}, ${DISTRIBUTIONS.find(([d]) => d === r.distribution)?.[1] ?? r.distribution})`,
    `u ${inTarget(r.u, r.target, unit)}, ν ${r.dof === null ? '∞' : formatValue(r.dof, '')}`,
    `|c|·u ${formatValue(r.contribution, unit)}, ${formatValue(r.share, '', 3)} % of u_c²`,
  ]);
  const breakdown: Array<[string, string]> = a.rows
    .filter((r) => r.terms.length > 0)
    .map((r) => [r.name, termsText(r.terms)]);
  const tolerance: Array<[string, string]> = [];
  const notes: string[] = [...a.reasons];
  let verdict = `U = ± ${formatValue(a.expanded, unit)}`;
  const d = a.decision;
  if (d) {
    verdict = `${DECISION_TEXT[d.decision]} (${ruleText(d.rule)})`;
    tolerance.push(['Limits', zone(d.limits, unit)]);
    tolerance.push(['Probability of conformance', percent(d.conformance)]);
    for (const o of d.outcomes) {
      tolerance.push([
        ruleText(o.rule),
        `${DECISION_TEXT[o.decision]}; accept ${zone(o.acceptance, unit)}`,
      ]);
    }
    if (d.risk) {
      tolerance.push([
        'False accept, false reject',
        `${percent(d.risk.pfa)}, ${percent(d.risk.pfr)}`,
      ]);
    }
    if (d.pfa_guard_band !== null && d.pfa_target !== null) {
      tolerance.push([
        `Guard band for ${percent(d.pfa_target)} false accept`,
        formatValue(d.pfa_guard_band, unit),
      ]);
    }
  }
  if (a.monte_carlo) {
    const m = a.monte_carlo;
    notes.push(
      `Monte Carlo (${m.trials} trials): ${formatValue(m.low, unit, 6)} … ${formatValue(m.high, unit, 6)}, u ${formatValue(m.u, unit)}. ${monteCarloNote(m)}`,
    );
  }
  return {
    title: `Uncertainty budget of ${a.quantity} and decision`,
    settings,
    figures,
    verdict,
    quantities,
    quantitiesTitle: 'Budget: each row, its u and its share of u_c²',
    tolerance,
    breakdown,
    notes,
  };
}
