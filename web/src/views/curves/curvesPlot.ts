// SPDX-License-Identifier: MIT
// The uPlot charts of the curves panel: accuracy curves over a log axis with the limit line and
// the operating point, in the theme's colours.
import uPlot from 'uplot';

import type { Curve } from '../../curves';
import { formatEngineering } from '../../lib/arb_and_log';
import { logAxes, sizeIn, themeColours } from './curvesAxes';
import { ChartCursor } from './curvesCursor';

/** The x values (the curves share their grid's axis), each curve, and the limit as a flat line. */
export function chartData(curves: readonly Curve[], limit: number | null): uPlot.AlignedData {
  const x = curves[0]?.x ?? [];
  return [x, ...curves.map((c) => c.y), ...(limit !== null ? [x.map(() => limit)] : [])];
}

/**
 * A vertical dashed line at x = `at`, drawn over the plot; none where `at` lies outside it.
 * Answers whether it was drawn.
 */
export function verticalLine(u: uPlot, at: number | undefined, colour: string): boolean {
  if (at === undefined || !Number.isFinite(at)) return false;
  const { min, max } = u.scales['x'] ?? {};
  if (min == null || max == null || at < min || at > max) return false;
  const ctx = u.ctx;
  const px = u.valToPos(at, 'x', true);
  ctx.save();
  ctx.beginPath();
  ctx.rect(u.bbox.left, u.bbox.top, u.bbox.width, u.bbox.height);
  ctx.clip();
  ctx.strokeStyle = colour;
  ctx.lineWidth = 1.5 * devicePixelRatio;
  ctx.setLineDash([3 * devicePixelRatio, 3 * devicePixelRatio]);
  ctx.beginPath();
  ctx.moveTo(px, u.bbox.top);
  ctx.lineTo(px, u.bbox.top + u.bbox.height);
  ctx.stroke();
  ctx.restore();
  return true;
}

export interface AccuracyChart {
  host: HTMLElement;
  /** The element whose style holds the theme's colours. */
  themed: Element;
  curves: Curve[];
  names: readonly string[];
  colours: readonly string[];
  unit: string;
  limit: number | null;
  operatingPoint: () => number | undefined;
  /** The crosshair and read-out over the curves. */
  cursor?: ChartCursor;
}

/** The chart of accuracy curves, the first of them (these settings) bold, the others dashed. */
export function accuracyPlot(c: AccuracyChart): uPlot {
  const { text } = themeColours(c.themed);
  const series: uPlot.Series[] = [
    { label: c.unit === 'Hz' ? 'f' : 'level' },
    ...c.curves.map((_, i) => ({
      label: c.names[i] ?? '',
      stroke: c.colours[i] ?? text,
      width: i === 0 ? 2.5 : 1.25,
      ...(i === 0 ? {} : { dash: [4, 3] }),
      spanGaps: false,
    })),
    ...(c.limit !== null ? [{ label: `${c.limit} %`, stroke: text, width: 1, dash: [2, 2] }] : []),
  ];
  const unit = c.unit;
  // What the axes last labelled, on the host for those who test or read the page's state.
  const labels = { x: [] as string[], y: [] as string[] };
  const xTitle = unit === 'Hz' ? 'Frequency (Hz)' : 'Test signal level (V)';
  const yTitle = 'Absolute accuracy (%)';
  return new uPlot(
    {
      ...sizeIn(c.host),
      scales: { x: { distr: 3 }, y: { distr: 3 } },
      axes: [
        ...logAxes(
          c.themed,
          'x',
          (v) => formatEngineering(v, { unit }),
          xTitle,
          34,
          46,
          (l) => (labels.x = l),
        ),
        ...logAxes(
          c.themed,
          'y',
          (v) => `${Number(v.toPrecision(2))}`,
          yTitle,
          38,
          14,
          (l) => (labels.y = l),
        ),
      ],
      series,
      cursor: c.cursor?.options() ?? { drag: { x: true, y: false } },
      legend: { show: false },
      hooks: {
        ready: [(u) => c.cursor?.ready(u)],
        draw: [
          (u) => {
            const marked = verticalLine(u, c.operatingPoint(), c.colours[0] ?? text);
            Object.assign(c.host.dataset, {
              xTitle,
              yTitle,
              xLabels: labels.x.filter(Boolean).join('|'),
              xTicks: String(labels.x.length),
              yLabels: labels.y.filter(Boolean).join('|'),
              plotHeight: String(Math.round(u.bbox.height / devicePixelRatio)),
              marker: marked ? 'drawn' : 'none',
            });
          },
        ],
      },
    },
    chartData(c.curves, c.limit),
    c.host,
  );
}

export interface AccuracyChartsInput {
  themed: Element;
  names: readonly string[];
  limit: number | null;
  charts: ReadonlyArray<
    Pick<AccuracyChart, 'host' | 'curves' | 'unit' | 'operatingPoint'> & {
      /** Called with the cursor's read-out, '' while there is no cursor. */
      read: (text: string) => void;
    }
  >;
}

interface Built {
  plot: uPlot;
  host: HTMLElement;
  /** The curves drawn now, which the cursor reads. */
  curves: Curve[];
  cursor: ChartCursor;
}

/** The panel's accuracy charts, built once for a shape of curves and fed new data after. */
export class AccuracyCharts {
  private plots: Built[] = [];
  /** What the charts were built for: the curves' names and whether a limit line is drawn. */
  private shape = '';

  /**
   * New data into the charts there are, or every chart built anew from the theme's colours
   * when `force` (the theme changed), the set of curves or the limit's presence changed.
   */
  show(force: boolean, input: AccuracyChartsInput): void {
    const { limit } = input;
    const shape = `${input.names.join()}|${limit !== null}`;
    if (!force && shape === this.shape && this.plots.length === input.charts.length) {
      this.plots.forEach((built, i) => {
        const chart = input.charts[i];
        if (!chart) return;
        built.curves = chart.curves;
        built.plot.setData(chartData(chart.curves, limit));
      });
      return;
    }
    this.destroy();
    this.shape = shape;
    const style = getComputedStyle(input.themed);
    const v = (name: string) => style.getPropertyValue(name).trim();
    const colours = [v('--curve-1'), v('--curve-2'), v('--curve-3'), v('--curve-4')];
    this.plots = input.charts.map((chart) => {
      const cursor = new ChartCursor({
        curves: () => built.curves,
        names: input.names,
        unit: chart.unit,
        start: chart.operatingPoint,
        read: chart.read,
      });
      const built: Built = {
        plot: accuracyPlot({
          ...chart,
          themed: input.themed,
          names: input.names,
          colours,
          limit,
          cursor,
        }),
        host: chart.host,
        curves: chart.curves,
        cursor,
      };
      return built;
    });
  }

  /** A key on a chart's host to its cursor; answers whether the cursor took it. */
  key(host: HTMLElement, event: KeyboardEvent): boolean {
    const built = this.plots.find((p) => p.host === host);
    return built ? built.cursor.key(built.plot, event) : false;
  }

  /** The cursor of a chart hidden: its host lost the focus. */
  blur(host: HTMLElement): void {
    const built = this.plots.find((p) => p.host === host);
    built?.cursor.hide(built.plot);
  }

  fit(): void {
    for (const { plot, host } of this.plots) plot.setSize(sizeIn(host));
  }

  destroy(): void {
    this.plots.forEach(({ plot, cursor }) => {
      cursor.reset();
      plot.destroy();
    });
    this.plots = [];
    this.shape = '';
  }
}
