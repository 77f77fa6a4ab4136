// SPDX-License-Identifier: MIT
// The accuracy curves of the current part against frequency and against the level, for both
// models and both sources, with the operating point, the limit line and the span below it.
import { SOURCES, labelOf } from '../choices';
import {
  LitElement,
  type PropertyValues,
  customElement,
  html,
  nothing,
  property,
  query,
  state,
} from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import {
  type Curve,
  type PartKind,
  combinations,
  frequencyCurve,
  levelCurve,
  withRange,
} from '../curves';
import { failureText } from '../compose';
import { Latest } from '../latest';
import { formatEngineering } from '../lib/arb_and_log';
import { MeasuredStore } from '../measured';
import { type Point, SettingsController, SettingsStore } from '../settings';
import { type Interval, requestSpans, spanText } from '../spans';
import { AccuracyCharts } from './curves/curvesPlot';
import { chartFigure } from './curves/curvesFigure';
import { curvesStyles } from './curves/curvesStyles';
import {
  type Comparison,
  NOWHERE,
  comparisonOf,
  comparisonTable,
  curvesKey,
  partValue,
  pathOf,
} from './curves/curvesModel';
import { curvesControls, curvesSummary, curvesTable } from './curves/curvesText';
import './curves/measuredChart';

/** The performance mark set each time the curves have been drawn for new settings. */
export const CURVES_MARK = 'lcr-curves-drawn';

@customElement('lcr-curves-panel')
export class LcrCurvesPanel extends LitElement {
  static override styles = curvesStyles;

  @property({ attribute: false }) store = new SettingsStore();
  /** A measured file, drawn in place of the level chart while there is one. */
  @property({ attribute: false }) measured = new MeasuredStore();
  private readonly onMeasured = () => this.requestUpdate();
  @state() private kind: PartKind = 'imp';
  @state() private limitText = '1';
  @state() private limit: number | null = 1;
  /** The part value as typed, while the point is still the one it set. */
  private typed: { text: string; value: number; imp: number; freq: number } | null = null;
  @state() private frequencyCurves: Curve[] = [];
  /** Each instrument's exact spans within the limit, the current one first; null: asking. */
  @state() private spans: Interval[][] | null = null;
  private readonly spansLatest = new Latest();
  @state() private levelCurves: Curve[] = [];
  @state() private comparison: Comparison[] = [];
  /** Why the current instrument has no figure at the point, if it has none. */
  @state() private pointReason = '';
  @state() private failure = '';
  /** What each chart's cursor reads, '' without a cursor. */
  @state() private readouts = { frequency: '', level: '' };
  @query('#frequency-chart') private frequencyHost!: HTMLElement;
  @query('#level-chart') private levelHost!: HTMLElement;
  private readonly charts = new AccuracyCharts();
  private readonly latest = new Latest();
  private resize: ResizeObserver | undefined;
  private themeWatch: MutationObserver | undefined;
  private names: string[] = [];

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
    this.measured.addEventListener('change', this.onMeasured);
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.resize?.disconnect();
    this.themeWatch?.disconnect();
    this.measured.removeEventListener('change', this.onMeasured);
    this.charts.destroy();
  }

  protected override firstUpdated(): void {
    this.resize = new ResizeObserver(() => this.charts.fit());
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
    const spans = this.limit !== null ? (this.spans?.[0] ?? null) : null;
    return html`<section aria-labelledby="curves-heading">
      <h2 id="curves-heading">Accuracy curves</h2>
      ${curvesControls({
        kind: this.kind,
        part,
        limitText: this.limitText,
        onKind: (kind) => {
          this.kind = kind;
          this.typed = null;
          void this.recalculate();
        },
        onPart: (c) => this.editPart(c),
        onLimit: (c) => {
          this.limitText = c.text;
          this.limit = c.value;
        },
      })}
      <p class="answer" id="span-readout" aria-live="polite">
        ${
          spans === null
            ? 'Calculating…'
            : html`Absolute accuracy below ${this.limitText} % with these settings:
                <strong>${spanText(spans, NOWHERE)}</strong>`
        }
      </p>
      ${comparisonTable(this.comparison, this.limit !== null ? this.spans : null, this.limitText)}
      ${this.failure ? html`<p class="error" role="alert">${this.failure}</p>` : ''}
      ${curvesKey(this.names)}
      <div class="charts">
        ${chartFigure({
          id: 'frequency',
          summary: curvesSummary(this.frequencyCurves, this.names, 'Hz'),
          readout: this.readouts.frequency,
          hidden: false,
          curves: this.frequencyCurves,
          pointReason: this.pointReason,
          charts: this.charts,
        })}
        ${chartFigure({
          id: 'level',
          summary: curvesSummary(this.levelCurves, this.names, 'V'),
          readout: this.readouts.level,
          hidden: this.measured.drawable !== null,
          curves: this.levelCurves,
          pointReason: this.pointReason,
          charts: this.charts,
        })}
        ${
          this.measured.drawable
            ? html`<lcr-measured-chart .data=${this.measured.drawable}></lcr-measured-chart>`
            : nothing
        }
      </div>
      <details>
        <summary>Curves as a table</summary>
        ${curvesTable(this.frequencyCurves, this.names)}
      </details>
    </section>`;
  }

  private read(chart: 'frequency' | 'level', text: string): void {
    if (this.readouts[chart] !== text) this.readouts = { ...this.readouts, [chart]: text };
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
    const signal = this.latest.begin(this.store.signal);
    const p = this.store.point;
    if (!p) return;
    const part = this.value();
    const combos = combinations(p);
    this.names = combos.map((c) => `${c.device} ${labelOf(SOURCES, c.src_imp)}`);
    try {
      const [freq, level, points] = await Promise.all([
        Promise.all(
          combos.map((c) =>
            frequencyCurve({ ...p, ...c }, this.kind, part?.value ?? p.imp, undefined, signal),
          ),
        ),
        Promise.all(combos.map((c) => levelCurve({ ...p, ...c }, signal))),
        Promise.all(combos.map((c) => this.store.assess({ ...p, ...c }))),
      ]);
      if (signal.aborted) return;
      void this.refreshSpans(p, part?.value ?? p.imp);
      // A curve at one |Z| crosses no border of the ranges: its range is the point's.
      const ranges = points.map((a) => a.breakdown?.measurement_range.name ?? '');
      this.frequencyCurves = freq.map((c, i) => withRange(c, ranges[i] ?? ''));
      this.levelCurves = level.map((c, i) => withRange(c, ranges[i] ?? ''));
      this.comparison = comparisonOf(points, this.names);
      const own = points[0];
      this.pointReason =
        own && (own.verdict === 'outside' || !own.result.defined) ? (own.reasons[0] ?? '') : '';
      this.failure = '';
      await this.updateComplete;
      this.rebuild();
      performance.mark(CURVES_MARK);
    } catch (error) {
      if (signal.aborted) return;
      this.failure = `No curves: ${failureText(error)}`;
    }
  }

  /** Each instrument's spans within the limit: one call each, exact from the service. */
  private async refreshSpans(p: Point, value: number): Promise<void> {
    const signal = this.spansLatest.begin(this.store.signal);
    const limit = this.limit;
    if (limit === null) return;
    this.spans = null;
    try {
      const spans = await Promise.all(
        combinations(p).map((c) =>
          requestSpans({ ...p, ...c }, pathOf(this.kind, value), limit, undefined, signal),
        ),
      );
      if (signal.aborted) return;
      this.spans = spans.map((s) => s.within);
    } catch (error) {
      if (signal.aborted) return;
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

  /** Shows the curves in hand (see AccuracyCharts.show). */
  private rebuild(force = false): void {
    if (!this.frequencyHost || this.frequencyCurves.length === 0) return;
    this.charts.show(force, {
      themed: this,
      names: this.names,
      limit: this.limit,
      charts: [
        {
          host: this.frequencyHost,
          curves: this.frequencyCurves,
          unit: 'Hz',
          operatingPoint: () => this.store.point?.freq,
          read: (text) => this.read('frequency', text),
        },
        {
          host: this.levelHost,
          curves: this.levelCurves,
          unit: 'V',
          operatingPoint: () => this.store.point?.test_volt,
          read: (text) => this.read('level', text),
        },
      ],
    });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-curves-panel': LcrCurvesPanel;
  }
}
