// SPDX-License-Identifier: MIT
// The component tab's answer: where the true values lie, the quantities of the part and the
// judgement of its tolerance.
import { type ComponentAnswer, type QuantityName } from '../bridge';
import { html, nothing } from '../components/input/input';
import { FIGURE_NAMES, degrees, dissipation, percent } from '../format';
import { formatFixed } from '../lib/arb_and_log';
import { banner } from './banner';
import {
  QUANTITY_LABELS,
  exactInterval,
  formatInterval,
  partValue,
  quantityText,
} from './componentFormat';
import type { ComponentView } from './componentView';

/** The answer's section, with the share tools at its end. */
export function renderResult(view: ComponentView, tools: unknown, toAdvice: () => void) {
  const a = view.status === 'error' ? undefined : view.answer;
  const stale = view.status === 'stale' || view.status === 'error';
  const own = a?.tolerance?.quantity ?? ownQuantity(a);
  const ownQ = a?.quantities && own ? a.quantities[own] : null;
  const r = a?.result.defined ? a.result : undefined;
  const instead = a?.assessment.instead ?? {};
  return html`<section aria-labelledby="component-result-heading" class=${stale ? 'stale' : ''}>
    <h2 id="component-result-heading">Where the true values lie</h2>
    ${banner({
      status: view.status,
      ...(a ? { verdict: a.assessment.verdict, permitted: a.assessment.permitted_level } : {}),
      reasons: outOfRangeReasons(a),
      ...(view.message === undefined ? {} : { message: view.message }),
    })}
    <dl id="component-figures" data-status=${view.status}>
      <dt>${a ? partLabel(a) : 'Part'}</dt>
      <dd data-figure="component-limits" class="primary">${ownQ ? quantityText(ownQ) : '—'}</dd>
      <dt>Impedance |Z| at ${a ? partValue(a.part.frequency, 'Hz') : 'the frequency'}</dt>
      <dd data-figure="reactance">${a ? partValue(a.part.impedance, 'Ω') : '—'}</dd>
      <dt>Absolute impedance accuracy</dt>
      <dd data-figure="abs_acc">${percent(r?.abs_acc, instead.abs_acc)}</dd>
      <dt>Absolute phase accuracy</dt>
      <dd data-figure="abs_pha">${degrees(r?.abs_pha, { instead: instead.abs_pha })}</dd>
      <dt>${FIGURE_NAMES.abs_d}</dt>
      <dd data-figure="abs_d">${dissipation(r?.abs_d, { instead: instead.abs_d })}</dd>
    </dl>
    ${a?.tolerance ? renderTolerance(a) : nothing} ${a?.quantities ? renderQuantities(a) : nothing}
    ${adviceNote(view, toAdvice)} ${tools}
  </section>`;
}

/** Under an unresolved ESR: the fastest settings the "Best settings" panel found to resolve it. */
function adviceNote(view: ComponentView, toAdvice: () => void) {
  const rs = view.answer?.quantities?.Rs;
  const advice = view.advice;
  if (!rs || rs.resolved || advice?.kind !== 'resolvable') return nothing;
  const first = advice.proposals[0];
  return html`<p class="resolve" id="component-resolve" role="note">
    The ESR cannot be resolved at these settings.
    ${
      first
        ? html`The fastest that resolve it: <strong>${first}</strong>.`
        : 'No setting searched resolves it.'
    }
    <button type="button" class="apply" @click=${toAdvice}>Best settings</button>
  </p>`;
}

function renderQuantities(a: ComponentAnswer) {
  const q = a.quantities;
  if (!q) return nothing;
  return html`<table id="component-quantities" aria-label="Quantities of the part">
    <thead>
      <tr>
        <th scope="col">Quantity</th>
        <th scope="col">Nominal</th>
        <th scope="col">True value</th>
      </tr>
    </thead>
    <tbody>
      ${QUANTITY_LABELS.map(([key, label]) => {
        const entry = q[key];
        if (!entry) return nothing;
        return html`<tr data-quantity=${key}>
          <th scope="row">${label}</th>
          <td class="nominal">${partValue(entry.nominal, entry.unit)}</td>
          <td class=${entry.resolved ? 'interval' : 'unresolved'}>${quantityText(entry)}</td>
        </tr>`;
      })}
    </tbody>
  </table>`;
}

function renderTolerance(a: ComponentAnswer) {
  const t = a.tolerance;
  if (!t) return nothing;
  const unit = t.unit;
  return html`<dl id="component-tolerance" aria-label="Tolerance">
    <dt>Tolerance ± ${formatFixed(t.percent, 3)} % of ${partValue(t.nominal, unit)}</dt>
    <dd data-figure="tolerance-limits">${exactInterval(t.limits.lower, t.limits.upper, unit)}</dd>
    <dt>Acceptance limits (guard-banded)</dt>
    <dd data-figure="acceptance">
      ${
        !a.defined
          ? '—'
          : t.acceptance
            ? formatInterval(t.acceptance.lower, t.acceptance.upper, unit, 2)
            : 'none: no reading can pass'
      }
    </dd>
    <dt>Tolerance : accuracy</dt>
    <dd data-figure="ratio">${t.ratio !== null ? `${t.ratio.toFixed(1)} : 1` : '—'}</dd>
    ${t.warning ? html`<dd class="limits warning" data-figure="warning">${t.warning}</dd>` : nothing}
    ${
      t.outcome
        ? html`<dt>Reading ${partValue(t.reading, unit)}</dt>
            <dd data-figure="outcome"><span class="outcome ${t.outcome}">${t.outcome}</span></dd>`
        : nothing
    }
  </dl>`;
}

function ownQuantity(a: ComponentAnswer | undefined): QuantityName | undefined {
  if (!a) return undefined;
  const series = a.part.circuit === 'series';
  if (a.part.kind === 'capacitor') return series ? 'Cs' : 'Cp';
  if (a.part.kind === 'inductor') return series ? 'Ls' : 'Lp';
  return 'Z';
}

function partLabel(a: ComponentAnswer): string {
  const kind = a.part.kind === 'capacitor' ? 'Capacitance' : 'Inductance';
  return `${kind}, ${a.part.circuit} circuit`;
}

function outOfRangeReasons(a: ComponentAnswer | undefined): string[] {
  if (!a) return [];
  if (a.assessment.reasons.length > 0) return a.assessment.reasons;
  if (a.defined) return [];
  return [
    `The part's |Z| of ${partValue(a.part.impedance, 'Ω')} at ${partValue(a.part.frequency, 'Hz')} has no accuracy statement at these settings.`,
  ];
}
