// SPDX-License-Identifier: MIT
// A measured file as a chart: a sweep's quantity over frequency with its band and the points
// outside the guaranteed zone, or a lot's readings as a histogram with its limits.
import type uPlot from 'uplot';

import {
  LitElement,
  type PropertyValues,
  css,
  customElement,
  html,
  property,
  query,
  state,
} from '../../components/input/input';
import type { Measured, SweepData } from '../../measured';
import { type Drawable, drawables, histogramOf, seriesOf } from '../../measuredSeries';
import { curvesStyles } from './curvesStyles';
import { lotHistogram } from './lotHistogram';
import { measuredData, measuredPlot } from './measuredPlot';

/** The performance mark set each time a measured curve has been drawn. */
export const MEASURED_MARK = 'lcr-measured-drawn';

@customElement('lcr-measured-chart')
export class LcrMeasuredChart extends LitElement {
  static override styles = [
    curvesStyles,
    css`
      :host {
        display: flex;
        min-width: 0;
        min-height: 0;
      }
      figure {
        flex: 1;
      }
      .head {
        display: flex;
        gap: 8px;
        align-items: baseline;
        justify-content: space-between;
      }
      select {
        font: inherit;
        font-size: 0.75rem;
        background: var(--field);
        color: var(--text);
        border: 1px solid var(--border);
        border-radius: 4px;
      }
      .mark {
        color: var(--error);
        font-weight: 700;
      }
      /* Out of the flow: the histogram takes the size of its box, never gives it one. */
      svg {
        position: absolute;
        inset: 0;
        width: 100%;
        height: 100%;
      }
      .tolerance {
        color: var(--error);
      }
      .acceptance {
        color: var(--curve-2);
      }
      @media print {
        select {
          display: none;
        }
      }
    `,
  ];

  /** The measured file to draw. */
  @property({ attribute: false }) data: Measured | null = null;
  /** Which quantity of a sweep is drawn (a Drawable's value). */
  @property() quantity = '|Z|';
  @query('#measured-chart') private host!: HTMLElement;
  @state() private size = { width: 300, height: 200 };
  private plot: uPlot | null = null;
  private shape = '';
  private resize: ResizeObserver | undefined;
  private themeWatch: MutationObserver | undefined;

  override connectedCallback(): void {
    super.connectedCallback();
    this.themeWatch = new MutationObserver(() => this.draw(true));
    this.themeWatch.observe(document.documentElement, { attributeFilter: ['data-theme'] });
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.resize?.disconnect();
    this.themeWatch?.disconnect();
    this.plot?.destroy();
    this.plot = null;
    this.shape = '';
  }

  protected override firstUpdated(): void {
    this.resize = new ResizeObserver(() => {
      const { width, height } = this.host.getBoundingClientRect();
      this.size = { width, height };
      this.plot?.setSize({ width: Math.max(100, width), height: Math.max(80, height) });
    });
    this.resize.observe(this.host);
  }

  protected override updated(changed: PropertyValues): void {
    if (changed.has('data') || changed.has('quantity')) this.draw(false);
  }

  private drawable(sweep: SweepData): Drawable {
    const all = drawables(sweep);
    return all.find((d) => d.value === this.quantity) ?? all[0]!;
  }

  protected override render() {
    const d = this.data;
    if (!d) return html``;
    if (d.kind === 'lot') {
      const h = histogramOf(d);
      return html`<figure aria-describedby="measured-summary">
        <figcaption id="measured-caption">
          Readings of ${d.counts.parts} parts: ${d.counts.pass} pass, ${d.counts.fail} fail,
          ${d.counts.undetermined} undetermined;
          <span class="tolerance">│ tolerance</span>,
          <span class="acceptance">┆ acceptance</span>
        </figcaption>
        <p class="sr-only" id="measured-summary">
          A histogram of the readings with the tolerance limits (solid) and the acceptance limits
          (dashed).
        </p>
        <div class="chart" id="measured-chart">
          ${lotHistogram(h, this.size.width, this.size.height)}
        </div>
      </figure>`;
    }
    const q = this.drawable(d);
    const s = seriesOf(d, q.value);
    return html`<figure aria-describedby="measured-summary">
      <div class="head">
        <figcaption id="measured-caption">
          Measured ${q.label} and the band of its true value;
          <span class="mark">○</span> ${s.outsideCount} of ${s.x.length} outside guarantee
        </figcaption>
        <select
          aria-label="Measured quantity"
          @change=${(e: Event) => (this.quantity = (e.target as HTMLSelectElement).value)}
        >
          ${drawables(d).map(
            (o) =>
              html`<option value=${o.value} ?selected=${o.value === q.value}>${o.label}</option>`,
          )}
        </select>
      </div>
      <p class="sr-only" id="measured-summary">
        ${s.x.length} points; ${s.outsideCount} outside the guaranteed zone.
      </p>
      <div class="chart"><div id="measured-chart" data-outside=${s.outsideCount}></div></div>
    </figure>`;
  }

  /** Builds the chart for the sweep in hand, or feeds it new data of the same shape. */
  private async draw(force: boolean): Promise<void> {
    await this.updateComplete;
    const d = this.data;
    if (!d || d.kind !== 'sweep' || !this.host) {
      this.plot?.destroy();
      this.plot = null;
      this.shape = '';
      return;
    }
    const q = this.drawable(d);
    const series = seriesOf(d, q.value);
    const shape = `${q.value}|${q.log}`;
    if (!force && this.plot && shape === this.shape) {
      this.plot.setData(measuredData(series));
    } else {
      this.plot?.destroy();
      this.shape = shape;
      const style = getComputedStyle(this);
      const v = (name: string) => style.getPropertyValue(name).trim();
      this.plot = measuredPlot({
        host: this.host,
        themed: this,
        series,
        label: q.label,
        unit: q.unit,
        log: q.log,
        colours: { curve: v('--text'), band: v('--curve-1'), outside: v('--error') },
      });
    }
    performance.mark(MEASURED_MARK);
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-measured-chart': LcrMeasuredChart;
  }
}
