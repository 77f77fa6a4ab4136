// SPDX-License-Identifier: MIT
// The measured curve: one quantity of a sweep over frequency, the band its true value lies in,
// and the points outside the guaranteed zone marked.
import uPlot from 'uplot';

import { formatEngineering } from '../../lib/arb_and_log';
import type { MeasuredSeries } from '../../measuredSeries';
import { axis, sizeIn } from './curvesAxes';

export interface MeasuredChart {
  host: HTMLElement;
  themed: Element;
  series: MeasuredSeries;
  label: string;
  unit: string;
  log: boolean;
  colours: { curve: string; band: string; outside: string };
}

/** The data of a measured chart: f, lower, upper, value (drawn over the band), outside points. */
export function measuredData(s: MeasuredSeries): uPlot.AlignedData {
  return [s.x, s.lower, s.upper, s.y, s.outside];
}

export function measuredPlot(c: MeasuredChart): uPlot {
  const unit = c.unit;
  const value = (v: number) =>
    unit === '°' ? `${Number(v.toPrecision(3))}°` : formatEngineering(v, { unit, digits: 3 });
  return new uPlot(
    {
      ...sizeIn(c.host),
      scales: { x: { distr: 3 }, y: { distr: c.log ? 3 : 1 } },
      axes: [
        axis(c.themed, (_, vs) =>
          vs.map((v) => (v == null ? '' : formatEngineering(v, { unit: 'Hz' }))),
        ),
        axis(c.themed, (_, vs) => vs.map((v) => (v == null ? '' : value(v))), 54),
      ],
      series: [
        { label: 'f' },
        { label: 'lower', stroke: c.colours.band, width: 1, dash: [3, 2], spanGaps: false },
        { label: 'upper', stroke: c.colours.band, width: 1, dash: [3, 2], spanGaps: false },
        { label: c.label, stroke: c.colours.curve, width: 1.5, spanGaps: false },
        {
          label: 'outside the guaranteed zone',
          stroke: c.colours.outside,
          width: 0,
          paths: () => null,
          points: { show: true, size: 8, width: 2, stroke: c.colours.outside, fill: 'transparent' },
        },
      ],
      bands: [{ series: [2, 1], fill: `${c.colours.band}55` }],
      cursor: { drag: { x: true, y: false } },
      legend: { show: false },
    },
    measuredData(c.series),
    c.host,
  );
}
