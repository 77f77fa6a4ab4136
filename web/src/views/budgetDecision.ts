// SPDX-License-Identifier: MIT
// The decision against a tolerance: its rule, the probability of conformance, every rule's
// outcome side by side, and the false accept and reject risks where a process is given.
import { type BudgetAnswer, DECISION_TEXT } from '../budget';
import { html, nothing } from '../components/input/input';
import { percent, ruleText, zone } from './budgetFormat';
import { formatValue } from './componentFormat';

/** The decision of `a`, nothing where no tolerance was given. */
export function budgetDecision(a: BudgetAnswer) {
  const d = a.decision;
  if (!d) return nothing;
  const unit = a.unit;
  return html`<section aria-label="Decision" id="budget-decision">
    <h2>Decision</h2>
    <p class="decision" data-decision=${d.decision}>${DECISION_TEXT[d.decision]}</p>
    <dl>
      <dt>Rule</dt>
      <dd style="font-size: 1rem">${ruleText(d.rule)}</dd>
      <dt>Tolerance</dt>
      <dd style="font-size: 1rem">${zone(d.limits, unit)}</dd>
      <dt>Probability of conformance</dt>
      <dd data-figure="conformance">${percent(d.conformance)}</dd>
    </dl>
    <table style="margin-top: 10px" id="budget-outcomes">
      <thead>
        <tr>
          <th>Rule</th>
          <th class="n">Guard band</th>
          <th class="n">Acceptance</th>
          <th>Decision</th>
        </tr>
      </thead>
      <tbody>
        ${d.outcomes.map(
          (o) =>
            html`<tr data-rule=${o.rule}>
              <td>${ruleText(o.rule)}</td>
              <td class="n">${formatValue(o.guard_band, unit)}</td>
              <td class="n">${zone(o.acceptance, unit)}</td>
              <td>${DECISION_TEXT[o.decision]}</td>
            </tr>`,
        )}
      </tbody>
    </table>
    ${
      d.risk
        ? html`<p class="note" id="budget-risk">
            For a process ${formatValue(d.prior?.mean ?? null, unit)} ±
            ${formatValue(d.prior?.sigma ?? null, unit)} (σ): false accept ${percent(d.risk.pfa)},
            false reject ${percent(d.risk.pfr)}.
            ${
              d.pfa_guard_band !== null && d.pfa_target !== null
                ? html`A guard band of ${formatValue(d.pfa_guard_band, unit)} meets a false accept
                  of ${percent(d.pfa_target)} (false reject
                  ${percent(d.pfa_guard_band_risk?.pfr ?? 0)}).`
                : nothing
            }
          </p>`
        : html`<p class="note">
            Give the process' in-tolerance probability for the false accept and reject risks.
          </p>`
    }
  </section>`;
}
