// SPDX-License-Identifier: MIT
// The impedance tab's report: the ten settings, the verdict with its reasons, the figures under
// their one name and precision, and the steps of the formula.
import type { Assessment } from '../assessment';
import { breakdownSteps } from '../breakdown';
import { VERDICT_TEXTS } from '../description';
import { FIGURE_NAMES, figureText, impedanceLimits } from '../format';
import type { Point } from '../settings';
import { type Report, pointSettingsRows } from './shareReport';

const FIGURE_ORDER = ['imp_acc', 'abs_acc', 'pha_acc', 'abs_pha', 'abs_d'] as const;

/** The report of a point and its assessment; `stale` when the settings have moved on since. */
export function accuracyReport(p: Point, a: Assessment, stale: boolean): Report {
  const settings = pointSettingsRows(p);
  const r = a.result.defined ? a.result : undefined;
  const figures: Array<[string, string]> = r
    ? [
        ...FIGURE_ORDER.map((key): [string, string] => [
          FIGURE_NAMES[key],
          figureText(key, r[key], a.instead[key]),
        ]),
        ['Impedance limits', impedanceLimits(r, p.imp, a.instead.lower)],
      ]
    : [];
  const notes = [...a.reasons];
  if (stale) notes.unshift('Stale: the settings on screen have changed since these figures.');
  return {
    title: 'Impedance accuracy report',
    settings,
    figures,
    verdict: VERDICT_TEXTS[a.verdict].title,
    quantities: [],
    tolerance: [],
    breakdown: a.breakdown ? breakdownSteps(a.breakdown, p.imp, a.instead) : [],
    notes,
  };
}
