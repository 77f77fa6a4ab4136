// SPDX-License-Identifier: MIT
// The accuracy curves of the current part against frequency and against the level, for both
// models and both sources, with the operating point, the limit line and the span below it.
import uPlotCss from 'uplot/dist/uPlot.min.css';
import uPlot from 'uplot';

import { SOURCES, labelOf } from '../choices';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import {
  LitElement,
  type PropertyValues,
  css,
  customElement,
  html,
  property,
  query,
  state,
  unsafeCSS,
} from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import {
  CURVE_FREQUENCY,
  CURVE_LEVEL,
  type Curve,
  type PartKind,
  combinations,
  frequencyCurve,
  levelCurve,
} from '../curves';
import { failureText } from '../compose';
import { percent } from '../format';
import { axisValues } from '../grid';
import { formatEngineering } from '../lib/arb_and_log';
import { type Point, SettingsController, SettingsStore } from '../settings';
import { type Interval, type SpanPath, requestSpans, spanText } from '../spans';
import { numericField } from './numericField';
import { sectionStyles } from './styles';

/** The performance mark set each time the curves have been drawn for new settings. */
export const CURVES_MARK = 'lcr-curves-drawn';

const PARTS: readonly Choice<PartKind>[] = [
  { value: 'imp', label: 'Fixed |Z|' },
  { value: 'ind', label: 'Inductor' },
  { value: 'cap', label: 'Capacitor' },
];
const FREQUENCIES = axisValues(CURVE_FREQUENCY);
const LEVELS = axisValues(CURVE_LEVEL);

interface Comparison {
  name: string;
  abs: number | null;
  verdict: string;
}

/** The part's value from the point: L = |Z|/(2πf), C = 1/(2πf|Z|). */
function partValue(kind: PartKind, imp: number, freq: number): number {
  return kind === 'ind'
    ? imp / (2 * Math.PI * freq)
    : kind === 'cap'
      ? 1 / (2 * Math.PI * freq * imp)
      : imp;
}

/** The x values, each curve, and the limit as a flat line. */
function chartData(x: number[], curves: readonly Curve[], limit: number | null): uPlot.AlignedData {
  return [x, ...curves.map((c) => c.y), ...(limit !== null ? [x.map(() => limit)] : [])];
}

const NOWHERE = 'nowhere between 1 Hz and 20 MHz';

/** The path of the frequency curves: the part's |Z| (or |Z| itself) over their frequencies. */
function pathOf(kind: PartKind, value: number): SpanPath {
  const span = { from: CURVE_FREQUENCY.from, to: CURVE_FREQUENCY.to };
  if (kind === 'imp') return { along: 'impedance', ...span };
  return { along: kind === 'ind' ? 'inductance' : 'capacitance', value, ...span };
}

@customElement('lcr-curves-panel')
export class LcrCurvesPanel extends LitElement {
  static override styles = [
    unsafeCSS(uPlotCss),
    sectionStyles,
    css`
      section {
        height: 100%;
        box-sizing: border-box;
        display: flex;
        flex-direction: column;
        gap: 6px;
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
        min-height: 0;
        display: grid;
        grid-template-columns: 1fr 1fr;
        gap: 8px;
      }
      figure {
        margin: 0;
        min-width: 0;
        min-height: 0;
        display: flex;
        flex-direction: column;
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
      .chart > div {
        position: absolute;
        inset: 0;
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

  @property({ attribute: false }) store = new SettingsStore();
  @state() private kind: PartKind = 'imp';
  @state() private limitText = '1';
  @state() private limit: number | null = 1;
  /** The part value as typed, while the point is still the one it set. */
  private typed: { text: string; value: number; imp: number; freq: number } | null = null;
  @state() private frequencyCurves: Curve[] = [];
  /** Each instrument's exact spans within the limit, the current one first; null: asking. */
  @state() private spans: Interval[][] | null = null;
  private spansRequest = 0;
  @state() private levelCurves: Curve[] = [];
  @state() private comparison: Comparison[] = [];
  @state() private failure = '';
  @query('#frequency-chart') private frequencyHost!: HTMLElement;
  @query('#level-chart') private levelHost!: HTMLElement;
  private plots: uPlot[] = [];
  private request = 0;
  private resize: ResizeObserver | undefined;
  private themeWatch: MutationObserver | undefined;
  private names: string[] = [];
  /** What the charts were built for: the curves' names and whether a limit line is drawn. */
  private shape = '';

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
    this.themeWatch = new MutationObserver(() => this.rebuild(true));
    this.themeWatch.observe(document.documentElement, { attributeFilter: ['data-theme'] });
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.resize?.disconnect();
    this.themeWatch?.disconnect();
    this.plots.forEach((p) => p.destroy());
    this.plots = [];
    this.shape = '';
  }

  protected override firstUpdated(): void {
    this.resize = new ResizeObserver(() => this.fit());
    this.resize.observe(this.frequencyHost);
  }

  /** The part's value now: as typed, or from |Z| and f. */
  private value(): { text: string; value: number } | null {
    const p = this.store.point;
    if (!p) return null;
    if (this.typed && this.typed.imp === p.imp && this.typed.freq === p.freq) return this.typed;
    const v = partValue(this.kind, p.imp, p.freq);
    return {
      text: formatEngineering(Number(v.toPrecision(4)), { separator: '', digits: 4 }),
      value: v,
    };
  }

  protected override render() {
    const part = this.value();
    const unit = this.kind === 'ind' ? 'H' : 'F';
    const spans = this.limit !== null ? (this.spans?.[0] ?? null) : null;
    const best = this.comparison.reduce<Comparison | null>(
      (b, c) => (c.abs !== null && (b === null || b.abs === null || c.abs < b.abs) ? c : b),
      null,
    );
    return html`<section aria-labelledby="curves-heading">
      <h2 id="curves-heading">Accuracy curves</h2>
      <div class="controls">
        <lcr-radio-group
          label="Part"
          .options=${PARTS}
          .value=${this.kind}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const kind = chosen(PARTS, e.detail.value);
            if (kind === undefined) return;
            this.kind = kind;
            this.typed = null;
            void this.recalculate();
          }}
        ></lcr-radio-group>
        ${
          this.kind === 'imp'
            ? html`<p class="answer">
                Curves at
                <span class="nowrap"
                  >|Z| =
                  ${part ? formatEngineering(part.value, { unit: 'Ω', separator: '\u00a0' }) : '—'}</span
                >
              </p>`
            : numericField(
                'part',
                this.kind === 'ind' ? 'Inductance' : 'Capacitance',
                part?.text ?? '',
                [unit],
                { min: 0, minExclusive: true },
                (c: NumericChange) => this.editPart(c),
              )
        }
        ${numericField(
          'limit',
          'Limit',
          this.limitText,
          ['%'],
          { min: 0, minExclusive: true, prefixes: false },
          (c) => {
            this.limitText = c.text;
            this.limit = c.value;
          },
        )}
      </div>
      <p class="answer" id="span-readout" aria-live="polite">
        ${
          spans === null
            ? 'Calculating…'
            : html`Absolute accuracy below ${this.limitText} % with these settings:
                <strong>${spanText(spans, NOWHERE)}</strong>`
        }
      </p>
      <table id="comparison" aria-label="Absolute accuracy at this point by model and source">
        <tr>
          ${this.comparison.map(
            (c) =>
              html`<td class=${c === best ? 'best' : ''}>
                ${c.name}:
                ${c.abs === null ? c.verdict : percent(c.abs)}${c === best ? ' (best)' : ''}
              </td>`,
          )}
        </tr>
        ${
          this.limit !== null && this.spans && this.spans.length === this.comparison.length
            ? html`<tr class="spans">
                ${this.spans.map(
                  (within) =>
                    html`<td>below ${this.limitText} %: ${spanText(within, 'nowhere')}</td>`,
                )}
              </tr>`
            : ''
        }
      </table>
      ${this.failure ? html`<p class="error" role="alert">${this.failure}</p>` : ''}
      <ul class="key" aria-label="Curves">
        ${this.names.map(
          (n, i) =>
            html`<li>
              <span class="line c${i + 1} ${i === 0 ? 'current' : ''}"></span
              >${n}${i === 0 ? ' (these settings)' : ''}
            </li>`,
        )}
        <li><span class="line limit"></span>limit</li>
      </ul>
      <div class="charts">
        <figure aria-describedby="frequency-summary">
          <figcaption id="frequency-caption">Absolute accuracy, % vs frequency</figcaption>
          <p class="sr-only" id="frequency-summary">
            ${this.summary(FREQUENCIES, this.frequencyCurves, 'Hz')}
          </p>
          <div class="chart"><div id="frequency-chart"></div></div>
        </figure>
        <figure aria-describedby="level-summary">
          <figcaption id="level-caption">Absolute accuracy, % vs level</figcaption>
          <p class="sr-only" id="level-summary">${this.summary(LEVELS, this.levelCurves, 'V')}</p>
          <div class="chart"><div id="level-chart"></div></div>
        </figure>
      </div>
      <details>
        <summary>Curves as a table</summary>
        ${this.table()}
      </details>
    </section>`;
  }

  private table() {
    const rows = FREQUENCIES.map(
      (f, i) => [f, ...this.frequencyCurves.map((c) => c.y[i] ?? null)] as const,
    ).filter((_, i) => i % 10 === 0);
    return html`<table>
      <tr>
        <th scope="col">f</th>
        ${this.names.map((n) => html`<th scope="col">${n}</th>`)}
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

  private editPart(c: NumericChange): void {
    const p = this.store.point;
    if (c.value === null || !p) return;
    const imp =
      this.kind === 'ind' ? 2 * Math.PI * p.freq * c.value : 1 / (2 * Math.PI * p.freq * c.value);
    const z = Number(imp.toPrecision(6));
    this.typed = { text: c.text, value: c.value, imp: z, freq: p.freq };
    this.store.assign({
      imp: { text: formatEngineering(z, { separator: '', digits: 6 }), value: z },
    });
  }

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const p = this.store.point;
    if (!p) return;
    const part = this.value();
    const combos = combinations(p);
    this.names = combos.map((c) => `${c.device} ${labelOf(SOURCES, c.src_imp)}`);
    try {
      const [freq, level, points] = await Promise.all([
        Promise.all(
          combos.map((c) => frequencyCurve({ ...p, ...c }, this.kind, part?.value ?? p.imp)),
        ),
        Promise.all(combos.map((c) => levelCurve({ ...p, ...c }))),
        Promise.all(combos.map((c) => this.store.assess({ ...p, ...c }))),
      ]);
      if (request !== this.request) return;
      void this.refreshSpans(p, part?.value ?? p.imp);
      this.frequencyCurves = freq;
      this.levelCurves = level;
      this.comparison = points.map((a, i) => ({
        name: this.names[i] ?? '',
        abs:
          a.result.defined && a.verdict !== 'outside' && a.verdict !== 'level_not_permitted'
            ? a.result.abs_acc
            : null,
        verdict: a.verdict === 'level_not_permitted' ? 'level not permitted' : 'no statement',
      }));
      this.failure = '';
      await this.updateComplete;
      this.rebuild();
      performance.mark(CURVES_MARK);
    } catch (error) {
      if (request !== this.request) return;
      this.failure = `No curves: ${failureText(error)}`;
    }
  }

  /** Each instrument's spans within the limit: one call each, exact from the service. */
  private async refreshSpans(p: Point, value: number): Promise<void> {
    const request = ++this.spansRequest;
    const limit = this.limit;
    if (limit === null) return;
    this.spans = null;
    try {
      const spans = await Promise.all(
        combinations(p).map((c) => requestSpans({ ...p, ...c }, pathOf(this.kind, value), limit)),
      );
      if (request !== this.spansRequest) return;
      this.spans = spans.map((s) => s.within);
    } catch (error) {
      if (request !== this.spansRequest) return;
      this.spans = [];
      this.failure = `No spans: ${failureText(error)}`;
    }
  }

  protected override updated(changed: PropertyValues): void {
    // A new limit moves its line and the spans' edges.
    if (changed.has('limit')) {
      this.rebuild();
      const p = this.store.point;
      if (p && changed.get('limit') !== undefined) {
        void this.refreshSpans(p, this.value()?.value ?? p.imp);
      }
    }
  }

  /** A sentence per curve for those who cannot see the chart: its lowest figure and where. */
  private summary(x: readonly number[], curves: readonly Curve[], unit: string): string {
    if (curves.length === 0) return '';
    return curves
      .map((c, i) => {
        let best = -1;
        c.y.forEach((v, j) => {
          if (v !== null && (best < 0 || v < (c.y[best] ?? Infinity))) best = j;
        });
        const name = this.names[i] ?? '';
        if (best < 0) return `${name}: no figures.`;
        const at = formatEngineering(Number((x[best] ?? 0).toPrecision(3)), { unit });
        return `${name}: lowest ${percent(c.y[best] ?? undefined)} at ${at}.`;
      })
      .join(' ');
  }

  /**
   * Shows the curves in hand: new data into the charts there are, or both charts built anew
   * from the theme's colours when the theme, the set of curves or the limit's presence changed.
   */
  private rebuild(force = false): void {
    if (!this.frequencyHost || this.frequencyCurves.length === 0) return;
    const limit = this.limit;
    const shape = `${this.names.join()}|${limit !== null}`;
    const charts = [
      { x: FREQUENCIES, curves: this.frequencyCurves },
      { x: LEVELS, curves: this.levelCurves },
    ];
    if (!force && shape === this.shape && this.plots.length === charts.length) {
      this.plots.forEach((plot, i) => {
        const chart = charts[i];
        if (chart) plot.setData(chartData(chart.x, chart.curves, limit));
      });
      return;
    }
    this.shape = shape;
    this.plots.forEach((p) => p.destroy());
    const style = getComputedStyle(this);
    const v = (name: string) => style.getPropertyValue(name).trim();
    const colours = [v('--curve-1'), v('--curve-2'), v('--curve-3'), v('--curve-4')];
    this.plots = [
      this.plot(
        this.frequencyHost,
        FREQUENCIES,
        this.frequencyCurves,
        colours,
        'Hz',
        limit,
        () => this.store.point?.freq,
      ),
      this.plot(
        this.levelHost,
        LEVELS,
        this.levelCurves,
        colours,
        'V',
        limit,
        () => this.store.point?.test_volt,
      ),
    ];
  }

  private plot(
    host: HTMLElement,
    x: number[],
    curves: Curve[],
    colours: string[],
    unit: string,
    limit: number | null,
    operatingPoint: () => number | undefined,
  ): uPlot {
    const text = getComputedStyle(this).getPropertyValue('--text').trim();
    const grid = getComputedStyle(this).getPropertyValue('--border').trim();
    const axis = (values: (u: uPlot, v: number[]) => string[]): uPlot.Axis => ({
      stroke: text,
      grid: { stroke: grid, width: 0.5 },
      ticks: { stroke: grid, width: 0.5 },
      values,
      font: '10px Inter, system-ui, sans-serif',
      size: 42,
    });
    const { width, height } = host.getBoundingClientRect();
    const series: uPlot.Series[] = [
      { label: unit === 'Hz' ? 'f' : 'level' },
      ...curves.map((_, i) => ({
        label: this.names[i] ?? '',
        stroke: colours[i] ?? text,
        width: i === 0 ? 2.5 : 1.25,
        ...(i === 0 ? {} : { dash: [4, 3] }),
        spanGaps: false,
      })),
      ...(limit !== null ? [{ label: `${limit} %`, stroke: text, width: 1, dash: [2, 2] }] : []),
    ];
    const data = chartData(x, curves, limit);
    return new uPlot(
      {
        width: Math.max(100, width),
        height: Math.max(80, height - 28),
        scales: { x: { distr: 3 }, y: { distr: 3 } },
        axes: [
          axis((_, vs) => vs.map((v) => (v == null ? '' : formatEngineering(v, { unit })))),
          axis((_, vs) => vs.map((v) => (v == null ? '' : `${Number(v.toPrecision(2))}`))),
        ],
        series,
        cursor: { drag: { x: true, y: false } },
        legend: { show: false },
        hooks: {
          draw: [
            (u) => {
              const at = operatingPoint();
              if (at === undefined || !Number.isFinite(at)) return;
              const ctx = u.ctx;
              const px = u.valToPos(at, 'x', true);
              ctx.save();
              ctx.strokeStyle = colours[0] ?? text;
              ctx.lineWidth = 1.5 * devicePixelRatio;
              ctx.setLineDash([3 * devicePixelRatio, 3 * devicePixelRatio]);
              ctx.beginPath();
              ctx.moveTo(px, u.bbox.top);
              ctx.lineTo(px, u.bbox.top + u.bbox.height);
              ctx.stroke();
              ctx.restore();
            },
          ],
        },
      },
      data,
      host,
    );
  }

  private fit(): void {
    for (const [plot, host] of [
      [this.plots[0], this.frequencyHost],
      [this.plots[1], this.levelHost],
    ] as const) {
      if (!plot || !host) continue;
      const { width, height } = host.getBoundingClientRect();
      plot.setSize({ width: Math.max(100, width), height: Math.max(80, height - 28) });
    }
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-curves-panel': LcrCurvesPanel;
  }
}
