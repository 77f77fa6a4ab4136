// SPDX-License-Identifier: MIT
// The component tab's report: its settings, figures, quantities and tolerance, shared by the
// share tools.
import { breakdownSteps } from '../breakdown';
import { VERDICT_TEXTS } from '../description';
import { FIGURE_NAMES, figureText, impedanceLimits } from '../format';
import { formatFixed } from '../lib/arb_and_log';
import type { SettingsStore } from '../settings';
import {
  QUANTITY_LABELS,
  exactInterval,
  formatInterval,
  partValue,
  quantityText,
} from './componentFormat';
import type { ComponentSettings } from './componentSettings';
import type { ComponentView } from './componentView';
import { type Report, acSettingsRows, shareButtons } from './share';

export { type Report, reportCsv, reportText, shareStyles } from './share';

export function componentReport(
  store: SettingsStore,
  fields: ComponentSettings,
  view: ComponentView,
): Report {
  const settings: Array<[string, string]> = [
    ...acSettingsRows(store),
    ['Part', `${fields.kind === 'cap' ? 'Capacitor' : 'Inductor'} ${fields.valueText}`],
    ['Equivalent circuit', fields.circuit],
    [
      'Measured loss',
      fields.loss === 'none' ? 'not measured' : `${fields.loss.toUpperCase()} ${fields.lossText}`,
    ],
  ];
  const a = view.answer;
  const figures: Array<[string, string]> = [];
  const quantities: Array<[string, string, string]> = [];
  const tolerance: Array<[string, string]> = [];
  const notes: string[] = [];
  const breakdown: Array<[string, string]> = [];
  let verdict = 'No result';
  if (a) {
    verdict = VERDICT_TEXTS[a.assessment.verdict].title;
    notes.push(...a.assessment.reasons);
    const b = a.assessment.breakdown;
    // The steps in the impedance report's words, at the part's own |Z|.
    if (b) breakdown.push(...breakdownSteps(b, a.part.impedance, a.assessment.instead));
    figures.push(['|Z| of the part', partValue(a.part.impedance, 'Ω')]);
    figures.push(['Phase of the part', `${formatFixed(a.part.phase, 4)}°`]);
    if (a.result.defined) {
      const r = a.result;
      const instead = a.assessment.instead;
      for (const key of ['imp_acc', 'abs_acc', 'pha_acc', 'abs_pha', 'abs_d'] as const) {
        figures.push([FIGURE_NAMES[key], figureText(key, r[key], instead[key])]);
      }
      figures.push([
        'Impedance limits',
        instead.lower === undefined
          ? formatInterval(r.lower, r.upper, 'Ω')
          : impedanceLimits(r, a.part.impedance, instead.lower),
      ]);
    }
    for (const [key, label] of QUANTITY_LABELS) {
      const q = a.quantities?.[key];
      if (q) quantities.push([label, partValue(q.nominal, q.unit), quantityText(q)]);
    }
    const t = a.tolerance;
    if (t) {
      tolerance.push([
        `Tolerance ± ${formatFixed(t.percent, 3)} %`,
        exactInterval(t.limits.lower, t.limits.upper, t.unit),
      ]);
      tolerance.push([
        'Acceptance limits',
        t.acceptance
          ? formatInterval(t.acceptance.lower, t.acceptance.upper, t.unit, 2)
          : 'none: no reading can pass',
      ]);
      tolerance.push([
        'Tolerance : accuracy',
        t.ratio !== null ? `${t.ratio.toFixed(1)} : 1` : '—',
      ]);
      if (t.outcome) tolerance.push([`Reading ${partValue(t.reading, t.unit)}`, t.outcome]);
      if (t.warning) notes.push(t.warning);
    }
  }
  if (view.status === 'stale' || view.status === 'error') {
    notes.push('These figures are from the last valid settings.');
  }
  if (view.advice) {
    const { target, proposals, limit } = view.advice;
    notes.push(
      proposals.length > 0
        ? `Best settings for ${target}: ${proposals.join('; ')}.`
        : `No setting meets ${target}. ${limit ?? ''}`.trim(),
    );
  }
  return {
    title: 'Component accuracy report',
    settings,
    figures,
    verdict,
    quantities,
    tolerance,
    breakdown,
    notes,
  };
}

/** The report as text lines, for the clipboard. */
/** The share buttons of the component tab. */
export function shareTools(
  host: HTMLElement & { requestUpdate(): void },
  report: () => { report: Report; view: ComponentView },
  charts: () => HTMLElement[] = () => [],
) {
  return shareButtons(host, 'component-report', () => {
    const { report: r, view } = report();
    return { report: r, answer: view.answer ?? null, charts: charts() };
  });
}

/** The report of the component tab's current state. */
export function componentReportText(
  store: SettingsStore,
  fields: ComponentSettings,
  view: ComponentView,
): { report: Report; view: ComponentView } {
  return { report: componentReport(store, fields, view), view };
}
