// SPDX-License-Identifier: MIT
// The impedance tab's report: the ten settings, the verdict with its reasons, the figures under
// their one name and precision, and the steps of the formula.
import type { Assessment } from '../assessment';
import { breakdownSteps } from '../breakdown';
import { BIASES, DEVICES, MODES, SOURCES, SPEEDS, labelOf } from '../choices';
import { VERDICT_TEXTS } from '../description';
import { FIGURE_NAMES, figureText, impedanceLimits, ohms } from '../format';
import type { Point } from '../settings';
import { formatValue } from './componentFormat';
import type { Report } from './share';

const FIGURE_ORDER = ['imp_acc', 'abs_acc', 'pha_acc', 'abs_pha', 'abs_d'] as const;

/** The report of a point and its assessment; `stale` when the settings have moved on since. */
export function accuracyReport(p: Point, a: Assessment, stale: boolean): Report {
  const settings: Array<[string, string]> = [
    ['Model', labelOf(DEVICES, p.device)],
    ['Source impedance', labelOf(SOURCES, p.src_imp)],
    [p.mode === 'RDC' ? 'Resistance' : 'Impedance |Z|', ohms(p.imp)],
    ['Frequency', formatValue(p.freq, 'Hz', 6)],
    ['Test signal level', formatValue(p.test_volt, 'V', 6)],
    ['Speed', labelOf(SPEEDS, p.speed)],
    ['Cable', p.cable === '1m' ? '1 m' : 'none'],
    ['DC bias', labelOf(BIASES, p.bias)],
    ['Mode', labelOf(MODES, p.mode)],
    ['Ambient temperature', `${p.temperature} °C`],
  ];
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
