// SPDX-License-Identifier: MIT
// The accuracy map: |Z| against frequency for the current settings, zones of absolute accuracy,
// the point marked. Hover reads a cell out, a click (or Enter on the cell cursor) sets |Z| and f.
import '../components/radioButton/radioButton';

import { BIASES, SOURCES, SPEEDS, labelOf } from '../choices';
import { type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import {
  LitElement,
  type PropertyValues,
  css,
  customElement,
  html,
  property,
  query,
  state,
} from '../components/input/input';
import { failureText } from '../compose';
import { INSTEAD_BY_VERDICT, VERDICT_TEXTS } from '../description';
import { degrees, dissipation, percent } from '../format';
import { CELL_VERDICTS, type Grid } from '../grid';
import { MAP_FIGURES, MAP_X, MAP_Y, requestGrid } from '../gridCalls';
import { formatEngineering } from '../lib/arb_and_log';
import {
  type Frame,
  MAP_FIGURE_CHOICES,
  type MapColours,
  type MapFigure,
  cellAt,
  drawMarks,
  zoneOf,
} from '../map/mapDraw';
import { MapLayers } from '../map/mapLayers';
import { Latest } from '../latest';
import { drawTrajectory } from '../map/mapTrajectory';
import { MeasuredStore } from '../measured';
import { SettingsController, SettingsStore } from '../settings';
import { sectionStyles } from './styles';

/** The performance mark set each time the map has been drawn for new settings. */
export const MAP_MARK = 'lcr-map-drawn';

/** A value as the fields take it: three significant digits, engineering prefix. */
/** The figures the map can show, as its choice offers them. */
const FIGURE_OPTIONS = MAP_FIGURE_CHOICES.map((f) => ({
  value: f.key,
  label: f.key === 'abs_acc' ? '|Z|' : f.key === 'abs_pha' ? 'Phase' : 'D',
}));

export function fieldText(v: number): { text: string; value: number } {
  const value = Number(v.toPrecision(3));
  return { text: formatEngineering(value, { separator: '', digits: 3 }), value };
}

@customElement('lcr-map-panel')
export class LcrMapPanel extends LitElement {
  static override styles = [
    sectionStyles,
    css`
      section {
        height: 100%;
        box-sizing: border-box;
        display: flex;
        flex-direction: column;
      }
      .head {
        display: flex;
        align-items: end;
        justify-content: space-between;
        gap: 12px;
        flex-wrap: wrap;
      }
      figure {
        margin: 0;
        flex: 1;
        min-height: 0;
        display: flex;
        flex-direction: column;
        gap: 6px;
      }
      .plot {
        position: relative;
        flex: 1;
        min-height: 220px;
      }
      canvas {
        position: absolute;
        inset: 0;
        width: 100%;
        height: 100%;
        cursor: crosshair;
      }
      canvas:focus-visible {
        outline: 3px solid var(--focus);
        outline-offset: 2px;
      }
      .tip {
        position: absolute;
        pointer-events: none;
        background: var(--surface);
        color: var(--text);
        border: 1px solid var(--border);
        border-radius: 6px;
        padding: 4px 8px;
        font-size: 0.75rem;
        white-space: nowrap;
        box-shadow: 0 2px 6px rgb(0 0 0 / 0.2);
      }
      .legend {
        display: flex;
        flex-wrap: wrap;
        gap: 4px 12px;
        font-size: 0.75rem;
        color: var(--text);
        margin: 0;
        padding: 0;
        list-style: none;
      }
      .legend li {
        display: flex;
        align-items: center;
        gap: 4px;
      }
      .swatch {
        width: 14px;
        height: 12px;
        border: 1px solid var(--border);
        border-radius: 2px;
      }
      .zone-1 {
        background: var(--zone-1);
      }
      .zone-2 {
        background: var(--zone-2);
      }
      .zone-3 {
        background: var(--zone-3);
      }
      .zone-4 {
        background: var(--zone-4);
      }
      .border {
        border: none;
        border-top: 1px dashed var(--map-line);
        height: 0;
      }
      .none {
        background: var(--map-none);
      }
      .component {
        border: none;
        background: linear-gradient(
          to top right,
          transparent calc(50% - 0.6px),
          var(--text) calc(50% - 0.6px) calc(50% + 0.6px),
          transparent calc(50% + 0.6px)
        );
        opacity: 0.6;
      }
      .hatch {
        background: repeating-linear-gradient(
          135deg,
          var(--map-hatch) 0 1.5px,
          transparent 1.5px 5px
        );
      }
      .cross {
        background:
          repeating-linear-gradient(135deg, var(--map-hatch) 0 1.5px, transparent 1.5px 5px),
          repeating-linear-gradient(45deg, var(--map-hatch) 0 1.5px, var(--map-level) 1.5px 5px);
      }
      /* The small window keeps the summary for screen readers only: the map needs the room. */
      @media not ((min-width: 1400px) and (min-height: 900px)) {
        figcaption {
          position: absolute;
          width: 1px;
          height: 1px;
          overflow: hidden;
          clip-path: inset(50%);
        }
      }
      /* Room for the summary's longest text: a new point's sentence then leaves the map's size,
         and so its drawn figures, as they are. */
      @media (min-width: 1400px) and (min-height: 900px) {
        figcaption {
          height: 5lh;
          overflow-y: auto;
        }
      }
      figcaption,
      .readout {
        font-size: 0.75rem;
        color: var(--muted);
        margin: 0;
      }
      .readout {
        color: var(--text);
        min-height: 1.2em;
      }
      details {
        font-size: 0.75rem;
      }
      table {
        border-collapse: collapse;
        font-variant-numeric: tabular-nums;
      }
      th,
      td {
        border: 1px solid var(--border);
        padding: 1px 4px;
        text-align: right;
      }
      .error {
        color: var(--error);
        font-size: 0.8125rem;
      }
    `,
  ];

  @property({ attribute: false }) store = new SettingsStore();
  /** A measured sweep, drawn over the map as its path of (f, |Z|). */
  @property({ attribute: false }) measured = new MeasuredStore();
  private readonly onMeasured = () => this.draw();
  @state() private grid: Grid | null = null;
  /** Which figure the zones show: |Z|, phase or D accuracy (the grid answers all three). */
  @state() private figure: MapFigure = MAP_FIGURE_CHOICES[0]!;
  @state() private failure = '';
  @state() private tip: { x: number; y: number; text: string } | null = null;
  /** The keyboard's cell, and what the live region says about it. */
  @state() private cursor: [number, number] | null = null;
  @state() private announcement = '';
  @query('canvas') private canvas!: HTMLCanvasElement;
  private frame: Frame | null = null;
  private readonly layers = new MapLayers();
  /** The canvas's size as last observed, and the theme's colours, kept between draws. */
  private size: { width: number; height: number } | null = null;
  private palette: { map: MapColours; outside: string } | null = null;
  private readonly latest = new Latest();
  private resize: ResizeObserver | undefined;
  private themeWatch: MutationObserver | undefined;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.recalculate(),
    );
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.themeWatch = new MutationObserver(() => {
      this.palette = null;
      this.draw();
    });
    this.themeWatch.observe(document.documentElement, { attributeFilter: ['data-theme'] });
    this.measured.addEventListener('change', this.onMeasured);
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.resize?.disconnect();
    this.themeWatch?.disconnect();
    this.measured.removeEventListener('change', this.onMeasured);
  }

  protected override firstUpdated(): void {
    this.resize = new ResizeObserver((entries) => {
      const box = entries.at(-1)?.contentRect;
      if (box) this.size = { width: box.width, height: box.height };
      this.draw();
    });
    this.resize.observe(this.canvas);
  }

  protected override updated(changed: PropertyValues<this>): void {
    // Placed through the style object: the page's policy refuses style attributes.
    const tip = this.renderRoot.querySelector<HTMLElement>('.tip');
    if (tip && this.tip) {
      tip.style.left = `${this.tip.x}px`;
      tip.style.top = `${this.tip.y}px`;
    }
    // The readouts change nothing on the canvas; a new grid, cursor or point does.
    const readoutOnly = [...changed.keys()].every((k) => k === 'tip' || k === 'announcement');
    if (changed.size === 0 || !readoutOnly) this.draw();
  }

  protected override render() {
    return html`<section aria-labelledby="map-heading">
      <div class="head">
        <h2 id="map-heading">Accuracy map</h2>
        <lcr-radio-group
          label="Figure"
          .options=${FIGURE_OPTIONS}
          .value=${this.figure.key}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const key = chosen(FIGURE_OPTIONS, e.detail.value);
            this.figure = MAP_FIGURE_CHOICES.find((f) => f.key === key) ?? this.figure;
          }}
        ></lcr-radio-group>
      </div>
      <figure>
        <figcaption id="map-summary">${this.summary()}</figcaption>
        <div class="plot">
          <canvas
            id="accuracy-map"
            tabindex="0"
            role="application"
            aria-roledescription="accuracy map"
            aria-label="Accuracy map: arrow keys move the cell cursor, Enter applies the cell"
            aria-describedby="map-summary"
            @mousemove=${this.onMove}
            @mouseleave=${() => (this.tip = null)}
            @click=${this.onClick}
            @keydown=${this.onKey}
          ></canvas>
          ${this.tip ? html`<div class="tip">${this.tip.text}</div>` : ''}
        </div>
        <ul class="legend" aria-label="Zones of absolute ${this.figure.name} accuracy">
          ${this.figure.names.map(
            (name, i) => html`<li><span class="swatch zone-${i + 1}"></span>${name}</li>`,
          )}
          <li><span class="swatch hatch"></span>no guarantee</li>
          <li><span class="swatch cross"></span>level not permitted</li>
          <li><span class="swatch none"></span>no accuracy statement</li>
          <li><span class="swatch border"></span>measurement range border (named at the right)</li>
          <li><span class="swatch component"></span>constant C or L, one line a decade</li>
        </ul>
        <p class="readout" id="map-readout" aria-live="polite">${this.announcement}</p>
        ${this.failure ? html`<p class="error" role="alert">${this.failure}</p>` : ''}
        <details>
          <summary>Map as a table</summary>
          ${this.table()}
        </details>
      </figure>
    </section>`;
  }

  /** The text of one cell: where it is, its figures and its verdict. */
  cellText(ix: number, iy: number): string {
    const g = this.grid;
    if (!g) return '';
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

  private summary(): string {
    const g = this.grid;
    const c = this.store.choices;
    const settings = `${c.device}, ${labelOf(SOURCES, c.src_imp)} source, ${this.store.text('test_volt')} V, ${labelOf(SPEEDS, c.speed).toLowerCase()}, ${c.cable === '1m' ? '1 m cable' : 'no cable'}, ${c.bias === 'Off' ? 'no bias' : labelOf(BIASES, c.bias).toLowerCase()}`;
    const what = `Absolute ${this.figure.key === 'abs_acc' ? 'impedance' : this.figure.name} accuracy`;
    if (!g) return `${what} over |Z| and frequency for ${settings}: calculating.`;
    const abs = g.figures[this.figure.key];
    const counts = [0, 0, 0, 0];
    let stated = 0;
    g.status.forEach((s, i) => {
      const v = abs?.[i] ?? NaN;
      if (s === 4 || s === 2 || Number.isNaN(v)) return;
      stated++;
      counts[zoneOf(v, this.figure.limits)]! += 1;
    });
    const shares = this.figure.names
      .map(
        (name, i) => `${name} in ${stated ? Math.round((100 * (counts[i] ?? 0)) / stated) : 0} %`,
      )
      .join(', ');
    const point = this.store.point;
    const at = point ? this.pointCell(point.imp, point.freq) : null;
    // The point itself, then the cell it falls in (whose figures these are).
    const here =
      point && at
        ? ` The current point (${formatEngineering(point.freq, { unit: 'Hz' })}, ${formatEngineering(point.imp, { unit: 'Ω' })}) falls in the cell ${this.cellText(at[0], at[1])}.`
        : '';
    return `${what} over |Z| from 1 mΩ to 1 GΩ and frequency from 1 Hz to 20 MHz for ${settings}. Of the cells with a permitted level and a statement: ${shares}.${here}`;
  }

  /** A coarse table of the map: one row per decade of |Z|, one column per decade of f. */
  private table() {
    const g = this.grid;
    if (!g) return '';
    const near = (values: Float64Array, v: number) => {
      let best = 0;
      values.forEach((x, i) => {
        if (Math.abs(Math.log(x / v)) < Math.abs(Math.log((values[best] ?? 1) / v))) best = i;
      });
      return best;
    };
    const fs = [1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7];
    const zs = [1e9, 1e8, 1e7, 1e6, 1e5, 1e4, 1e3, 100, 10, 1, 0.1, 0.01, 0.001];
    return html`<table>
      <caption>
        Absolute
        ${this.figure.key === 'abs_acc' ? 'impedance accuracy, percent' : this.figure.key === 'abs_pha' ? 'phase accuracy, degrees' : 'D accuracy'}
        (— no statement, * no guarantee, † level not permitted)
      </caption>
      <tr>
        <th scope="col">|Z| \\ f</th>
        ${fs.map((f) => html`<th scope="col">${formatEngineering(f, { unit: 'Hz' })}</th>`)}
      </tr>
      ${zs.map((z) => {
        const iy = near(g.y, z);
        return html`<tr>
          <th scope="row">${formatEngineering(z, { unit: 'Ω' })}</th>
          ${fs.map((f) => {
            const c = iy * g.x.length + near(g.x, f);
            const v = g.figures[this.figure.key]?.[c] ?? NaN;
            const s = g.status[c] ?? 4;
            const mark = s === 1 ? '*' : s === 2 ? '†' : '';
            return html`<td>
              ${s === 4 || Number.isNaN(v) ? '—' : `${Number(v.toPrecision(3))}${mark}`}
            </td>`;
          })}
        </tr>`;
      })}
    </table>`;
  }

  private pointCell(imp: number, freq: number): [number, number] | null {
    const g = this.grid;
    if (!g || !this.frame) return null;
    const fr = this.frame;
    const x = fr.left + ((Math.log10(freq) - fr.x[0]) / (fr.x[1] - fr.x[0])) * fr.width;
    const y = fr.top + fr.height - ((Math.log10(imp) - fr.y[0]) / (fr.y[1] - fr.y[0])) * fr.height;
    return cellAt(fr, g, x, y);
  }

  private colours(): MapColours {
    const style = getComputedStyle(this);
    const v = (name: string) => style.getPropertyValue(name).trim() || '#808080';
    return {
      zones: [v('--zone-1'), v('--zone-2'), v('--zone-3'), v('--zone-4')],
      none: v('--map-none'),
      level: v('--map-level'),
      hatch: v('--map-hatch'),
      line: v('--map-line'),
      text: v('--text'),
      muted: v('--text'),
      halo: v('--surface'),
      point: v('--map-point'),
    };
  }

  /**
   * Draws the map with the grid in hand: the figures on new figures, a resize or a theme, the
   * marks alone when only the point, the cursor or the measured path moved.
   */
  draw(): void {
    const canvas = this.canvas;
    const grid = this.grid;
    if (!canvas || !grid) return;
    const { width, height } = this.size ?? canvas.getBoundingClientRect();
    if (width === 0 || height === 0) return;
    const palette = (this.palette ??= {
      map: this.colours(),
      outside: getComputedStyle(this).getPropertyValue('--error').trim(),
    });
    const colours = palette.map;
    const point = this.store.point;
    const sweep = this.measured.sweep;
    const size = { width, height, ratio: devicePixelRatio || 1 };
    let trajectory = 0;
    const figure = this.figure;
    this.frame = this.layers.draw(
      canvas,
      grid,
      size,
      colours,
      (ctx, frame) => {
        drawMarks(ctx, grid, frame, colours, point, this.cursor);
        if (sweep) {
          trajectory = drawTrajectory(ctx, frame, sweep.points, {
            line: colours.point,
            outside: palette.outside,
            halo: colours.halo,
          });
        }
      },
      figure,
    );
    // The points of the path drawn, for those who test or read the page's state.
    canvas.dataset['trajectory'] = String(trajectory);
  }

  private async recalculate(): Promise<void> {
    const signal = this.latest.begin(this.store.signal);
    const point = this.store.point;
    if (point === null) return;
    try {
      const grid = await requestGrid(point, MAP_X, MAP_Y, MAP_FIGURES, signal);
      if (signal.aborted) return;
      this.grid = grid;
      this.failure = '';
      // Drawn from the answer at once; the texts about it follow in the element's next update.
      this.draw();
      performance.mark(MAP_MARK);
    } catch (error) {
      if (signal.aborted) return;
      this.failure = `No map: ${failureText(error)}`;
    }
  }

  private onMove(event: MouseEvent): void {
    if (!this.grid || !this.frame) return;
    const cell = cellAt(this.frame, this.grid, event.offsetX, event.offsetY);
    if (!cell) {
      this.tip = null;
      return;
    }
    const flip = event.offsetX > this.canvas.clientWidth * 0.6;
    this.tip = {
      x: flip ? event.offsetX - 260 : event.offsetX + 14,
      y: event.offsetY + 14,
      text: this.cellText(cell[0], cell[1]),
    };
  }

  private onClick(event: MouseEvent): void {
    if (!this.grid || !this.frame) return;
    const cell = cellAt(this.frame, this.grid, event.offsetX, event.offsetY);
    if (cell) this.apply(cell);
  }

  private onKey(event: KeyboardEvent): void {
    const g = this.grid;
    if (!g) return;
    const moves: Record<string, [number, number]> = {
      ArrowLeft: [-1, 0],
      ArrowRight: [1, 0],
      ArrowUp: [0, 1],
      ArrowDown: [0, -1],
    };
    if (event.key === 'Enter' && this.cursor) {
      event.preventDefault();
      this.apply(this.cursor);
      return;
    }
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    const point = this.store.point;
    const start = this.cursor ?? (point ? this.pointCell(point.imp, point.freq) : null) ?? [0, 0];
    // Shift moves ten cells at a time.
    const step = event.shiftKey ? 10 : 1;
    const ix = Math.max(0, Math.min(g.x.length - 1, start[0] + move[0] * step));
    const iy = Math.max(0, Math.min(g.y.length - 1, start[1] + move[1] * step));
    this.cursor = [ix, iy];
    this.announcement = this.cellText(ix, iy);
  }

  private apply([ix, iy]: [number, number]): void {
    const g = this.grid;
    if (!g) return;
    const imp = fieldText(g.y[iy] ?? 1);
    const freq = fieldText(g.x[ix] ?? 1);
    this.announcement = `Set |Z| to ${formatEngineering(imp.value, { unit: 'Ω' })} and the frequency to ${formatEngineering(freq.value, { unit: 'Hz' })}`;
    this.store.assign({ imp, freq });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-map-panel': LcrMapPanel;
  }
}
