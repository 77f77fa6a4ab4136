// SPDX-License-Identifier: MIT
// What the curves panel shows besides the charts: the part choices, the path of the spans, and
// the comparison of the four instruments at the point.
import type { Choice } from '../../components/dropdown/dropdown';
import { html } from '../../components/input/input';
import { CURVE_FREQUENCY, type PartKind } from '../../curves';
import { bestOf, percent } from '../../format';
import { type Interval, type SpanPath, spanText } from '../../spans';

export const PARTS: readonly Choice<PartKind>[] = [
  { value: 'imp', label: 'Fixed |Z|' },
  { value: 'ind', label: 'Inductor' },
  { value: 'cap', label: 'Capacitor' },
];

export interface Comparison {
  name: string;
  abs: number | null;
  verdict: string;
}

/** The part's value from the point: L = |Z|/(2πf), C = 1/(2πf|Z|). */
export function partValue(kind: PartKind, imp: number, freq: number): number {
  return kind === 'ind'
    ? imp / (2 * Math.PI * freq)
    : kind === 'cap'
      ? 1 / (2 * Math.PI * freq * imp)
      : imp;
}

export const NOWHERE = 'nowhere between 1 Hz and 20 MHz';

/** The path of the frequency curves: the part's |Z| (or |Z| itself) over their frequencies. */
export function pathOf(kind: PartKind, value: number): SpanPath {
  const span = { from: CURVE_FREQUENCY.from, to: CURVE_FREQUENCY.to };
  if (kind === 'imp') return { along: 'impedance', ...span };
  return { along: kind === 'ind' ? 'inductance' : 'capacitance', value, ...span };
}

interface Assessed {
  verdict: string;
  result: { defined: boolean; abs_acc?: number };
}

/** Each instrument's absolute accuracy at the point, or why it has none. */
export function comparisonOf(points: readonly Assessed[], names: readonly string[]): Comparison[] {
  return points.map((a, i) => ({
    name: names[i] ?? '',
    abs:
      a.result.defined && a.verdict !== 'outside' && a.verdict !== 'level_not_permitted'
        ? (a.result.abs_acc ?? null)
        : null,
    verdict: a.verdict === 'level_not_permitted' ? 'level not permitted' : 'no statement',
  }));
}

/** The comparison as a row, the best marked, and each one's spans below the limit. */
export function comparisonTable(
  comparison: readonly Comparison[],
  spans: readonly Interval[][] | null,
  limitText: string,
) {
  const { best, mark } = bestOf(comparison, (c) => c.abs);
  return html`<table
    id="comparison"
    aria-label="Absolute accuracy at this point by model and source"
  >
    <tr>
      ${comparison.map(
        (c) =>
          html`<td class=${best.has(c) ? 'best' : ''}>
            ${c.name}: ${c.abs === null ? c.verdict : percent(c.abs)}${mark(c)}
          </td>`,
      )}
    </tr>
    ${
      spans && spans.length === comparison.length
        ? html`<tr class="spans">
            ${spans.map(
              (within) => html`<td>below ${limitText} %: ${spanText(within, 'nowhere')}</td>`,
            )}
          </tr>`
        : ''
    }
  </table>`;
}

/** The key of the curves: one line per instrument, these settings bold, and the limit. */
export function curvesKey(names: readonly string[]) {
  return html`<ul class="key" aria-label="Curves">
    ${names.map(
      (n, i) =>
        html`<li>
          <span class="line c${i + 1} ${i === 0 ? 'current' : ''}"></span
          >${n}${i === 0 ? ' (these settings)' : ''}
        </li>`,
    )}
    <li><span class="line limit"></span>limit</li>
  </ul>`;
}
