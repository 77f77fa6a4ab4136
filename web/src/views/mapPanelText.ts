// SPDX-License-Identifier: MIT
// The accuracy map's texts: one cell's readout, the summary under the heading, the map as a
// table, its key and the choice of its figure, and a cell's value as the fields take it.
import { BIASES, SOURCES, SPEEDS, labelOf } from '../choices';
import { type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import { html } from '../components/input/input';
import { INSTEAD_BY_VERDICT, VERDICT_TEXTS } from '../description';
import { degrees, dissipation, percent } from '../format';
import { CELL_VERDICTS, type Grid } from '../grid';
import { formatEngineering } from '../lib/arb_and_log';
import { MAP_FIGURE_CHOICES, type MapFigure, zoneOf } from '../map/mapDraw';
import type { SettingsStore } from '../settings';

/** A value as the fields take it: three significant digits, engineering prefix. */
export function fieldText(v: number): { text: string; value: number } {
  const value = Number(v.toPrecision(3));
  return { text: formatEngineering(value, { separator: '', digits: 3 }), value };
}
/** The text of one cell: where it is, its figures and its verdict. */
export function cellText(g: Grid, ix: number, iy: number): string {
  const c = iy * g.x.length + ix;
  const f = formatEngineering(g.x[ix] ?? NaN, { unit: 'Hz', digits: 3 });
  const z = formatEngineering(g.y[iy] ?? NaN, { unit: 'Ω', digits: 3 });
  const key = CELL_VERDICTS[g.status[c] ?? 4] ?? 'outside';
  const verdict = VERDICT_TEXTS[key].words;
  const abs = g.figures.abs_acc?.[c] ?? NaN;
  if (Number.isNaN(abs)) return `${f}, ${z}: ${verdict}`;
  const pha = g.figures.abs_pha?.[c] ?? NaN;
  const d = g.figures.abs_d?.[c] ?? NaN;
  const instead = INSTEAD_BY_VERDICT[key];
  return `${f}, ${z}: ${percent(abs, instead.abs_acc)} absolute, ${degrees(pha, { instead: instead.abs_pha })}, D ${dissipation(d, { instead: instead.abs_d })}; ${verdict}`;
}

export function summaryText(
  g: Grid | null,
  store: SettingsStore,
  figure: MapFigure,
  pointCell: (imp: number, freq: number) => [number, number] | null,
): string {
  const c = store.choices;
  const settings = `${c.device}, ${labelOf(SOURCES, c.src_imp)} source, ${store.text('test_volt')} V, ${labelOf(SPEEDS, c.speed).toLowerCase()}, ${c.cable === '1m' ? '1 m cable' : 'no cable'}, ${c.bias === 'Off' ? 'no bias' : labelOf(BIASES, c.bias).toLowerCase()}`;
  const what = `Absolute ${figure.key === 'abs_acc' ? 'impedance' : figure.name} accuracy`;
  if (!g) return `${what} over |Z| and frequency for ${settings}: calculating.`;
  const abs = g.figures[figure.key];
  const counts = [0, 0, 0, 0];
  let stated = 0;
  g.status.forEach((s, i) => {
    const v = abs?.[i] ?? NaN;
    if (s === 4 || s === 2 || Number.isNaN(v)) return;
    stated++;
    counts[zoneOf(v, figure.limits)]! += 1;
  });
  const shares = figure.names
    .map((name, i) => `${name} in ${stated ? Math.round((100 * (counts[i] ?? 0)) / stated) : 0} %`)
    .join(', ');
  const point = store.point;
  const at = point ? pointCell(point.imp, point.freq) : null;
  // The point itself, then the cell it falls in (whose figures these are).
  const here =
    point && at
      ? ` The current point (${formatEngineering(point.freq, { unit: 'Hz' })}, ${formatEngineering(point.imp, { unit: 'Ω' })}) falls in the cell ${cellText(g, at[0], at[1])}.`
      : '';
  const span = (values: Float64Array, unit: string) =>
    `from ${formatEngineering(values[0] ?? NaN, { unit })} to ${formatEngineering(values.at(-1) ?? NaN, { unit })}`;
  return `${what} over |Z| ${span(g.y, 'Ω')} and frequency ${span(g.x, 'Hz')} for ${settings}. Of the cells with a permitted level and a statement: ${shares}.${here}`;
}

/**
 * The map as a table: one row per value of the grid's |Z| axis (highest first), one column per
 * value of its frequency axis, each cell the core's answer at that point itself.
 */
export function mapTable(g: Grid, figure: MapFigure) {
  const rows = Array.from(g.y, (_, i) => g.y.length - 1 - i);
  return html`<table>
    <caption>
      Absolute
      ${figure.key === 'abs_acc' ? 'impedance accuracy, percent' : figure.key === 'abs_pha' ? 'phase accuracy, degrees' : 'D accuracy'}
      (— no statement, * no guarantee, † level not permitted)
    </caption>
    <tr>
      <th scope="col">|Z| \\ f</th>
      ${Array.from(g.x, (f) => html`<th scope="col">${formatEngineering(f, { unit: 'Hz' })}</th>`)}
    </tr>
    ${rows.map(
      (iy) =>
        html`<tr>
          <th scope="row">${formatEngineering(g.y[iy] ?? NaN, { unit: 'Ω' })}</th>
          ${Array.from(g.x, (_, ix) => {
            const c = iy * g.x.length + ix;
            const v = g.figures[figure.key]?.[c] ?? NaN;
            const s = g.status[c] ?? 4;
            const mark = s === 1 ? '*' : s === 2 ? '†' : '';
            return html`<td>
              ${s === 4 || Number.isNaN(v) ? '—' : `${Number(v.toPrecision(3))}${mark}`}
            </td>`;
          })}
        </tr>`,
    )}
  </table>`;
}

/** The map's key: the zones of the figure shown, then the marks drawn over them. */
export function mapLegend(figure: MapFigure) {
  return html`<ul class="legend" aria-label="Zones of absolute ${figure.name} accuracy">
    ${figure.names.map(
      (name, i) => html`<li><span class="swatch zone-${i + 1}"></span>${name}</li>`,
    )}
    <li><span class="swatch hatch"></span>no guarantee</li>
    <li><span class="swatch cross"></span>level not permitted</li>
    <li><span class="swatch none"></span>no accuracy statement</li>
    <li><span class="swatch border"></span>measurement range border (named at the right)</li>
    <li><span class="swatch component"></span>constant C or L, one line a decade</li>
  </ul>`;
}

/** The figures the map can show, as its choice offers them. */
const FIGURE_OPTIONS = MAP_FIGURE_CHOICES.map((f) => ({
  value: f.key,
  label: f.key === 'abs_acc' ? '|Z|' : f.key === 'abs_pha' ? 'Phase' : 'D',
}));

/** The choice of the figure the map's zones show. */
export function figureChoice(figure: MapFigure, chose: (figure: MapFigure) => void) {
  return html`<lcr-radio-group
    label="Figure"
    .options=${FIGURE_OPTIONS}
    .value=${figure.key}
    @change=${(e: CustomEvent<ChoiceChange>) => {
      const key = chosen(FIGURE_OPTIONS, e.detail.value);
      const next = MAP_FIGURE_CHOICES.find((f) => f.key === key);
      if (next) chose(next);
    }}
  ></lcr-radio-group>`;
}
