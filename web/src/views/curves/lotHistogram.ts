// SPDX-License-Identifier: MIT
// The histogram of a lot's readings, with the tolerance limits and the acceptance limits.
import { svg } from 'lit';

import { formatEngineering } from '../../lib/arb_and_log';
import type { Histogram } from '../../measuredSeries';

const MARGIN = { left: 40, right: 10, top: 8, bottom: 30 };

/** The histogram drawn into `width` × `height` CSS pixels. */
export function lotHistogram(h: Histogram, width: number, height: number) {
  const w = Math.max(120, width);
  const ht = Math.max(100, height);
  const first = h.edges[0];
  const last = h.edges[h.edges.length - 1];
  if (first === undefined || last === undefined) {
    return svg`<svg viewBox="0 0 ${w} ${ht}" role="img" aria-label="No readings"></svg>`;
  }
  const most = Math.max(1, ...h.counts);
  const plotW = w - MARGIN.left - MARGIN.right;
  const plotH = ht - MARGIN.top - MARGIN.bottom;
  const x = (v: number) => MARGIN.left + ((v - first) / (last - first)) * plotW;
  const y = (n: number) => MARGIN.top + plotH - (n / most) * plotH;
  const unit = h.unit;
  const label = (v: number) => formatEngineering(Number(v.toPrecision(4)), { unit, digits: 4 });
  const ticks = [0, 0.25, 0.5, 0.75, 1].map((t) => first + t * (last - first));
  const limit = (v: number, kind: 'tolerance' | 'acceptance') =>
    svg`<line class=${kind} x1=${x(v)} x2=${x(v)} y1=${MARGIN.top} y2=${MARGIN.top + plotH}
      stroke=${kind === 'tolerance' ? 'var(--error)' : 'var(--curve-2)'} stroke-width="1.5"
      stroke-dasharray=${kind === 'tolerance' ? '' : '5 3'}></line>`;
  return svg`<svg viewBox="0 0 ${w} ${ht}" width=${w} height=${ht} role="img"
      aria-label="Histogram of the readings">
    ${h.counts.map((n, i) => {
      const a = h.edges[i] ?? first;
      const b = h.edges[i + 1] ?? last;
      return svg`<rect class="bin" data-count=${n} x=${x(a) + 0.5} y=${y(n)}
        width=${Math.max(0.5, x(b) - x(a) - 1)} height=${MARGIN.top + plotH - y(n)}
        fill="var(--curve-1)"></rect>`;
    })}
    <line x1=${MARGIN.left} x2=${MARGIN.left + plotW} y1=${MARGIN.top + plotH}
      y2=${MARGIN.top + plotH} stroke="var(--border)"></line>
    ${ticks.map(
      (t, i) =>
        svg`<text x=${x(t)} y=${ht - 12} font-size="10" fill="var(--text)"
          text-anchor=${i === 0 ? 'start' : i === ticks.length - 1 ? 'end' : 'middle'}>${label(t)}</text>`,
    )}
    <text x=${MARGIN.left - 4} y=${MARGIN.top + 8} font-size="10" fill="var(--text)"
      text-anchor="end">${most}</text>
    <text x=${MARGIN.left - 4} y=${MARGIN.top + plotH} font-size="10" fill="var(--text)"
      text-anchor="end">0</text>
    ${h.limits ? [limit(h.limits.lower, 'tolerance'), limit(h.limits.upper, 'tolerance')] : ''}
    ${h.acceptance ? [limit(h.acceptance.lower, 'acceptance'), limit(h.acceptance.upper, 'acceptance')] : ''}
  </svg>`;
}
