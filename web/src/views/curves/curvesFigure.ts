// SPDX-License-Identifier: MIT
// One chart of the curves panel as the page lays it out: its caption, its summary for those who
// cannot see it, the cursor's read-out, and the host the chart is drawn into, which the arrow
// keys move the cursor over.
import { html, nothing } from '../../components/input/input';
import type { Curve } from '../../curves';
import type { AccuracyCharts } from './curvesPlot';

export interface ChartFigure {
  /** The chart's axis, in the ids of its host, summary and read-out. */
  id: 'frequency' | 'level';
  summary: string;
  readout: string;
  hidden: boolean;
  curves: readonly Curve[];
  /** Why the point itself has no figure, if it has none. */
  pointReason: string;
  /** The charts whose cursor the keys move. */
  charts: AccuracyCharts;
}

/** One line over a chart none of whose curves has a figure, saying why. */
function emptyNote(f: ChartFigure) {
  if (f.curves.length === 0 || f.curves.some((c) => c.y.some((v) => v !== null))) return nothing;
  const why =
    f.id === 'level' && f.pointReason
      ? f.pointReason
      : f.id === 'level'
        ? 'no instrument has a figure at this |Z| and frequency.'
        : 'no instrument has a figure along this curve.';
  return html`<p class="empty" role="note">No figures at any ${f.id}: ${why}</p>`;
}

export function chartFigure(f: ChartFigure) {
  const onKey = (event: KeyboardEvent) => {
    if (f.charts.key(event.currentTarget as HTMLElement, event)) event.preventDefault();
  };
  return html`<figure aria-describedby="${f.id}-summary" ?hidden=${f.hidden}>
    <figcaption id="${f.id}-caption">Absolute accuracy, % vs ${f.id}</figcaption>
    <p class="sr-only" id="${f.id}-summary">${f.summary}</p>
    <p class="readout">
      <span id="${f.id}-readout" aria-live="polite">${f.readout}</span>${
        f.readout
          ? nothing
          : html`<span class="hint" aria-hidden="true"
              >Point at a curve, or focus the chart and use the arrow keys, to read it.</span
            >`
      }
    </p>
    <div class="chart">
      <div
        id="${f.id}-chart"
        tabindex="0"
        role="application"
        aria-roledescription="accuracy chart"
        aria-label="Accuracy chart: Left and Right move the cursor along the curve, Up and Down choose the curve"
        aria-describedby="${f.id}-caption"
        @keydown=${onKey}
        @blur=${(event: FocusEvent) => f.charts.blur(event.currentTarget as HTMLElement)}
      ></div>
      ${emptyNote(f)}
    </div>
  </figure>`;
}
