// SPDX-License-Identifier: MIT
// The map tab's printed report: the point's settings, verdict and figures, with the map and the
// curves drawn afresh at that point (and the measured file over them, when one is open).
import type { Assessment } from '../assessment';
import type { MeasuredStore } from '../measured';
import type { Point, SettingsStore } from '../settings';
import { accuracyReport } from './accuracyShare';
import { pointStore } from './mapPreview';
import type { Printed } from './printing';
import { type Report, pointSettingsRows } from './shareReport';

const TITLE = 'Accuracy map and curves report';

/** The report of the settings alone, for a tab with no answer to report (yet). */
export function settingsOnlyReport(title: string, store: SettingsStore): Report {
  const p = store.point;
  return {
    title,
    settings: p ? pointSettingsRows(p) : [],
    figures: [],
    verdict: p ? 'No result yet' : 'The settings do not read: correct the marked field',
    quantities: [],
    tolerance: [],
    breakdown: [],
    notes: [],
  };
}

/**
 * The map and the curves at `point` for a printed report: on a store of their own, so that the
 * paper keeps this point while the settings move on (and a part's |Z| stays the part's).
 */
export function pointCharts(point: Point, measured?: MeasuredStore): HTMLElement[] {
  const at = pointStore(point);
  const map = document.createElement('lcr-map-panel');
  const curves = document.createElement('lcr-curves-panel');
  for (const chart of [map, curves]) {
    chart.store = at;
    if (measured) chart.measured = measured;
  }
  return [map, curves];
}

/** The map tab's report, at once when the point's answer is in, else once it comes. */
export function mapPrinted(
  store: SettingsStore,
  measured: MeasuredStore,
): Printed | Promise<Printed> | null {
  const point = store.point;
  if (point === null) return null;
  const made = (a: Assessment): Printed => ({
    report: { ...accuracyReport(point, a, false), title: TITLE, chartsTitle: 'At the point' },
    charts: pointCharts(point, measured),
  });
  const known = store.assessed(point);
  return known ? made(known) : store.assess(point).then(made);
}
