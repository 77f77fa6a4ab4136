// SPDX-License-Identifier: MIT
// The budget's answer: its rows with their contributions, the combined and expanded uncertainty
// with k and ν_eff, and the Monte Carlo check beside them.
import { type BudgetAnswer, type BudgetRow, DISTRIBUTIONS, monteCarloNote } from '../budget';
import { html, nothing } from '../components/input/input';
import { inTarget, quantityLabel, sensitivity, termsText, zone } from './budgetFormat';
import { formatValue } from './componentFormat';

function budgetRow(r: BudgetRow, unit: string) {
  const terms = termsText(r.terms);
  return html`<tr data-kind=${r.kind} class=${terms ? 'has-terms' : ''}>
      <td>${r.name}</td>
      <td>${r.type}</td>
      <td>${DISTRIBUTIONS.find(([d]) => d === r.distribution)?.[1] ?? r.distribution}</td>
      <td class="n">${inTarget(r.value, r.target, unit)}</td>
      <td class="n">${formatValue(r.divisor, '')}</td>
      <td class="n" data-figure="u">${inTarget(r.u, r.target, unit)}</td>
      <td class="n">${sensitivity(r.sensitivity)}</td>
      <td class="n">${formatValue(r.contribution, unit)}</td>
      <td class="n">${r.dof === null ? '∞' : formatValue(r.dof, '')}</td>
      <td class="n">${formatValue(r.share, '', 3)} %</td>
    </tr>
    ${
      terms
        ? html`<tr class="terms-row">
            <td colspan="10" class="terms">${terms}</td>
          </tr>`
        : nothing
    }`;
}

/** The budget of `a`; `status` is the freshness of the answer (an older one shows faded). */
export function budgetResult(a: BudgetAnswer, status: string) {
  const unit = a.unit;
  const m = a.monte_carlo;
  return html`<section
    aria-label="Uncertainty budget"
    id="budget-result"
    data-status=${status}
    class=${status === 'ok' ? '' : 'stale'}
  >
    <h2>Budget of ${quantityLabel(a.quantity)} = ${formatValue(a.value, unit, 6)}</h2>
    ${a.verdict !== 'guaranteed' ? html`<p class="problem">${a.reasons.join(' ')}</p>` : nothing}
    <div class="table-scroll">
      <table>
        <thead>
          <tr>
            <th>Row</th>
            <th>Type</th>
            <th>Distribution</th>
            <th class="n">Value</th>
            <th class="n">Divisor</th>
            <th class="n">u</th>
            <th class="n">c</th>
            <th class="n">|c|·u</th>
            <th class="n">ν</th>
            <th class="n">Share</th>
          </tr>
        </thead>
        <tbody>
          ${a.rows.map((r) => budgetRow(r, unit))}
        </tbody>
      </table>
    </div>
    <dl style="margin-top: 12px">
      <dt>Combined uncertainty u<sub>c</sub></dt>
      <dd data-figure="combined">
        ${formatValue(a.combined, unit)}${a.relative !== null ? ` (${formatValue(a.relative, '', 3)} %)` : ''}
      </dd>
      <dt>Effective degrees of freedom ν<sub>eff</sub></dt>
      <dd data-figure="dof">${a.dof === null ? '∞' : formatValue(a.dof, '', 3)}</dd>
      <dt>Coverage factor k (${formatValue(a.coverage * 100, '', 4)} %)</dt>
      <dd data-figure="k">${a.k.toFixed(3)}</dd>
      <dt>Expanded uncertainty U</dt>
      <dd data-figure="expanded">± ${formatValue(a.expanded, unit)}</dd>
    </dl>
    ${
      m
        ? html`<p
            class="flag ${m.agrees ? 'agrees' : 'differs'}"
            id="budget-monte-carlo"
            data-disagreement=${m.disagreement}
          >
            Monte Carlo (${m.trials.toLocaleString('en')} trials):
            ${zone({ lower: m.low, upper: m.high }, unit)}, u ${formatValue(m.u, unit)}.
            ${monteCarloNote(m)}
          </p>`
        : a.monte_carlo_error
          ? html`<p class="flag differs">Monte Carlo: ${a.monte_carlo_error}</p>`
          : nothing
    }
  </section>`;
}
