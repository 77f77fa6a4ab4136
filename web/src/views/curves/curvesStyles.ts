// SPDX-License-Identifier: MIT
// The look of the curves panel: its controls, charts, key and tables.
import uPlotCss from 'uplot/dist/uPlot.min.css';

import { css, unsafeCSS } from '../../components/input/input';
import { paperStyles } from '../paperStyles';
import { sectionStyles } from '../styles';

export const curvesStyles = [
  unsafeCSS(uPlotCss),
  sectionStyles,
  paperStyles,
  css`
    section {
      height: 100%;
      box-sizing: border-box;
      display: flex;
      flex-direction: column;
      gap: 6px;
      overflow-y: auto;
      container-type: inline-size;
    }
    h2 {
      margin-bottom: 4px;
    }
    .controls {
      display: grid;
      grid-template-columns: auto minmax(7em, 1fr) 5em;
      gap: 8px;
      align-items: start;
    }
    .charts {
      flex: 1;
      display: grid;
      grid-template-columns: 1fr 1fr;
      gap: 8px;
    }
    /* A narrow panel stacks the charts: seven decades need the whole width to be read. */
    @container (max-width: 560px) {
      .charts {
        grid-template-columns: 1fr;
      }
    }
    figure {
      margin: 0;
      min-width: 0;
      min-height: 0;
      display: flex;
      flex-direction: column;
    }
    figure[hidden] {
      display: none;
    }
    figcaption {
      font-size: 0.75rem;
      font-weight: 600;
    }
    .chart {
      flex: 1;
      min-height: 120px;
      position: relative;
    }
    /* At least 200 px of plot below the axes' labels and titles: the tab scrolls instead. (The
       printed report gives the charts a box of their own.) */
    @media screen {
      .chart {
        min-height: 300px;
      }
    }
    .empty {
      position: absolute;
      inset: 30% 12px auto 52px;
      margin: 0;
      padding: 4px 8px;
      text-align: center;
      font-size: 0.75rem;
      color: var(--text);
      background: var(--surface);
      border: 1px solid var(--border);
      border-radius: 4px;
    }
    .chart > div {
      position: absolute;
      inset: 0;
    }
    .chart > div:focus-visible {
      outline: 2px solid var(--focus);
      outline-offset: 2px;
    }
    /* Two lines kept for the read-out, so that the charts do not move as it changes. */
    .readout {
      margin: 0;
      min-height: 2.6em;
      font-size: 0.6875rem;
      line-height: 1.3em;
      font-variant-numeric: tabular-nums;
    }
    .readout .hint {
      color: var(--muted);
    }
    /* The crosshair and the mark stay on the plot. */
    .u-over {
      overflow: hidden;
    }
    /* Solid, unlike the limit (dotted) and the operating point (dashed). */
    .u-hz .u-cursor-x {
      border-right: 1px solid var(--muted);
    }
    .u-hz .u-cursor-y {
      border-bottom: 1px solid var(--muted);
    }
    .curve-mark {
      position: absolute;
      left: -6px;
      top: -6px;
      width: 8px;
      height: 8px;
      border: 2px solid var(--text);
      border-radius: 50%;
      background: var(--surface);
      pointer-events: none;
    }
    .curve-mark.u-off {
      display: none;
    }
    .answer {
      margin: 0;
      font-size: 0.8125rem;
    }
    .answer strong {
      font-variant-numeric: tabular-nums;
    }
    .nowrap {
      white-space: nowrap;
    }
    table {
      border-collapse: collapse;
      font-size: 0.75rem;
      font-variant-numeric: tabular-nums;
    }
    td,
    th {
      padding: 0 6px;
      text-align: left;
    }
    .best {
      font-weight: 700;
    }
    .spans td {
      font-size: 0.6875rem;
      color: var(--muted);
    }
    .sr-only {
      position: absolute;
      width: 1px;
      height: 1px;
      overflow: hidden;
      clip-path: inset(50%);
      margin: 0;
    }
    .key {
      display: flex;
      flex-wrap: wrap;
      gap: 2px 12px;
      margin: 0;
      padding: 0;
      list-style: none;
      font-size: 0.75rem;
    }
    .key li {
      display: flex;
      align-items: center;
      gap: 4px;
    }
    .line {
      width: 18px;
      border-top: 2px dashed;
    }
    .line.current {
      border-top: 3px solid;
    }
    .c1 {
      color: var(--curve-1);
    }
    .c2 {
      color: var(--curve-2);
    }
    .c3 {
      color: var(--curve-3);
    }
    .c4 {
      color: var(--curve-4);
    }
    .limit {
      color: var(--text);
      border-top: 1px dotted;
    }
    .u-legend {
      font-size: 0.6875rem;
      color: var(--text);
    }
    .u-legend .u-marker {
      width: 0.8em;
      height: 0.8em;
    }
    .error {
      color: var(--error);
    }
    details {
      font-size: 0.75rem;
    }
  `,
];
