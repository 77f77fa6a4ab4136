// SPDX-License-Identifier: MIT
// The curves in words and numbers, for those who cannot see the charts.
import { type ChoiceChange, chosen } from '../../components/dropdown/dropdown';
import { html } from '../../components/input/input';
import type { NumericChange } from '../../components/numericInput/numericInput';
import type { Curve, PartKind } from '../../curves';
import { percent } from '../../format';
import { formatEngineering } from '../../lib/arb_and_log';
import { numericField } from '../numericField';
import { PARTS } from './curvesModel';

/** A sentence per curve: its lowest figure and where. */
export function curvesSummary(
  curves: readonly Curve[],
  names: readonly string[],
  unit: string,
): string {
  if (curves.length === 0) return '';
  return curves
    .map((c, i) => {
      let best = -1;
      c.y.forEach((v, j) => {
        if (v !== null && (best < 0 || v < (c.y[best] ?? Infinity))) best = j;
      });
      const name = names[i] ?? '';
      if (best < 0) return `${name}: no figures.`;
      const at = formatEngineering(Number((c.x[best] ?? 0).toPrecision(3)), { unit });
      return `${name}: lowest ${percent(c.y[best] ?? undefined)} at ${at}.`;
    })
    .join(' ');
}

/** Every tenth frequency of the curves as a table row. */
export function curvesTable(curves: readonly Curve[], names: readonly string[]) {
  const rows = (curves[0]?.x ?? [])
    .map((f, i) => [f, ...curves.map((c) => c.y[i] ?? null)] as const)
    .filter((_, i) => i % 10 === 0);
  return html`<table>
    <tr>
      <th scope="col">f</th>
      ${names.map((n) => html`<th scope="col">${n}</th>`)}
    </tr>
    ${rows.map(
      ([f, ...ys]) =>
        html`<tr>
          <th scope="row">${formatEngineering(Number(f.toPrecision(3)), { unit: 'Hz' })}</th>
          ${ys.map((y) => html`<td>${y === null ? '—' : percent(y)}</td>`)}
        </tr>`,
    )}
  </table>`;
}

export interface CurvesControls {
  kind: PartKind;
  /** The part's value as shown. */
  part: { text: string; value: number } | null;
  limitText: string;
  onKind(kind: PartKind): void;
  onPart(change: NumericChange): void;
  onLimit(change: NumericChange): void;
}

/** The part, its value (or the |Z| the curves are at) and the limit. */
export function curvesControls(c: CurvesControls) {
  return html`<div class="controls">
    <lcr-radio-group
      label="Part"
      .options=${PARTS}
      .value=${c.kind}
      @change=${(e: CustomEvent<ChoiceChange>) => {
        const kind = chosen(PARTS, e.detail.value);
        if (kind !== undefined) c.onKind(kind);
      }}
    ></lcr-radio-group>
    ${
      c.kind === 'imp'
        ? html`<p class="answer">
            Curves at
            <span class="nowrap"
              >|Z| =
              ${c.part ? formatEngineering(c.part.value, { unit: 'Ω', separator: '\u00a0' }) : '—'}</span
            >
          </p>`
        : numericField(
            'part',
            c.kind === 'ind' ? 'Inductance' : 'Capacitance',
            c.part?.text ?? '',
            [c.kind === 'ind' ? 'H' : 'F'],
            { min: 0, minExclusive: true },
            c.onPart,
          )
    }
    ${numericField(
      'limit',
      'Limit',
      c.limitText,
      ['%'],
      { min: 0, minExclusive: true, prefixes: false },
      c.onLimit,
    )}
  </div>`;
}
