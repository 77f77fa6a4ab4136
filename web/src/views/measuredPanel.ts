// SPDX-License-Identifier: MIT
// Opening a measured file: a sweep (CSV, .s1p, .z1p, .y1p) or a lot of parts (CSV), by the
// button or by dropping it here; how its columns are read, with a dialog to set them by hand;
// the points as a table; and the file's report to copy, export or print.
import {
  LitElement,
  css,
  customElement,
  html,
  nothing,
  property,
  query,
  state,
} from '../components/input/input';
import { failureText } from '../compose';
import {
  type Measured,
  MeasuredStore,
  type ReadOptions,
  looksLikeLot,
  outsideGuarantee,
  readMeasured,
} from '../measured';
import { SettingsController, SettingsStore } from '../settings';
import './measuredMapping';
import type { MappingChange } from './measuredMapping';
import { measuredShared, pointsTable } from './measuredReport';
import { shareButtons, shareStyles } from './share';
import { sectionStyles } from './styles';

/** The performance mark set each time a measured file has been read and answered. */
export const MEASURED_READ_MARK = 'lcr-measured-read';

@customElement('lcr-measured-panel')
export class LcrMeasuredPanel extends LitElement {
  static override styles = [
    sectionStyles,
    shareStyles,
    css`
      section {
        display: flex;
        flex-wrap: wrap;
        align-items: center;
        gap: 6px 12px;
        padding: 8px 12px;
        border: 1px dashed var(--border);
        border-radius: 8px;
      }
      section.over {
        border-color: var(--focus);
        background: var(--field);
      }
      h2 {
        margin: 0;
        font-size: 0.875rem;
      }
      button {
        font: inherit;
        font-size: 0.8125rem;
        padding: 3px 10px;
        border-radius: 6px;
        border: 1px solid var(--border);
        background: var(--field);
        color: var(--text);
        cursor: pointer;
      }
      button:focus-visible {
        outline: 2px solid var(--focus);
        outline-offset: 2px;
      }
      .status {
        font-size: 0.8125rem;
        margin: 0;
      }
      .error {
        color: var(--error);
      }
      details {
        font-size: 0.75rem;
      }
      details[open] {
        flex-basis: 100%;
      }
      .share {
        margin: 4px 0;
      }
      .share button {
        font-size: 0.8125rem;
        padding: 3px 10px;
      }
      .table {
        max-height: 16em;
        overflow: auto;
      }
      table {
        border-collapse: collapse;
        font-variant-numeric: tabular-nums;
      }
      td,
      th {
        padding: 0 8px;
        text-align: right;
        white-space: nowrap;
      }
      tr.outside td {
        color: var(--error);
      }
    `,
  ];

  @property({ attribute: false }) store = new SettingsStore();
  @property({ attribute: false }) measured = new MeasuredStore();
  @state() private reading = '';
  @state() private failure = '';
  @state() private over = false;
  @state() private mappingOpen = false;
  @query('input[type=file]') private input!: HTMLInputElement;
  private request = 0;
  private readonly onMeasured = () => this.requestUpdate();

  constructor() {
    super();
    // New settings answer the file anew.
    new SettingsController(
      this,
      () => this.store,
      () => {
        const source = this.measured.source;
        if (source) void this.read(source.name, source.text, source.options);
      },
    );
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.measured.addEventListener('change', this.onMeasured);
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.measured.removeEventListener('change', this.onMeasured);
  }

  /** Reads a file the user chose or dropped, as a sweep or lot by its header. */
  async open(file: File): Promise<void> {
    const text = await file.text();
    const kind = looksLikeLot(text) ? 'lot' : 'sweep';
    await this.read(file.name, text, { kind, map: {}, part: 'none' });
  }

  private async read(name: string, text: string, options: ReadOptions): Promise<void> {
    const point = this.store.point;
    if (!point) return;
    const request = ++this.request;
    this.reading = `Reading ${name}…`;
    this.failure = '';
    try {
      const data = await readMeasured(point, name, text, options, (sofar) => {
        if (request !== this.request) return;
        // What has been read shows while the rest comes.
        const done = sofar.kind === 'lot' ? sofar.parts.length : sofar.points.length;
        this.measured.set(sofar, { name, text, options });
        this.reading = `Reading ${name}: ${done} so far…`;
      });
      if (request !== this.request) return;
      this.measured.set(data, { name, text, options });
      this.reading = '';
      await this.updateComplete;
      performance.mark(MEASURED_READ_MARK);
    } catch (error) {
      if (request !== this.request) return;
      this.reading = '';
      this.failure = `${name} not read: ${failureText(error)}`;
    }
  }

  private status(d: Measured) {
    const fault = d.error ? html` <span class="error" role="alert">${d.error.message}</span>` : '';
    if (d.kind === 'lot') {
      const c = d.counts;
      return html`<strong>${d.name}</strong>: ${c.parts} parts, ${c.pass} pass, ${c.fail} fail,
        ${c.undetermined} undetermined${c.refused ? `, ${c.refused} refused` : ''}.${fault}`;
    }
    const outside = d.points.filter(outsideGuarantee).length;
    return html`<strong>${d.name}</strong>: ${d.points.length} points,
      <span data-outside=${outside}>${outside} outside the guaranteed zone</span>.${fault}`;
  }

  protected override render() {
    const d = this.measured.data;
    const source = this.measured.source;
    return html`<section
      class=${this.over ? 'over' : ''}
      aria-labelledby="measured-heading"
      @dragover=${(e: DragEvent) => {
        e.preventDefault();
        this.over = true;
      }}
      @dragleave=${() => (this.over = false)}
      @drop=${(e: DragEvent) => {
        e.preventDefault();
        this.over = false;
        const file = e.dataTransfer?.files[0];
        if (file) void this.open(file);
      }}
    >
      <h2 id="measured-heading">Measured data</h2>
      <button type="button" @click=${() => this.input.click()}>Open file…</button>
      <input
        type="file"
        hidden
        aria-label="Measured file"
        accept=".csv,.tsv,.txt,.s1p,.z1p,.y1p,.ts"
        @change=${() => {
          const file = this.input.files?.[0];
          if (file) void this.open(file);
          this.input.value = '';
        }}
      />
      <p class="status" id="measured-status" role="status" aria-live="polite">
        ${
          this.reading ||
          (d ? this.status(d) : 'or drop a sweep (CSV, .s1p, .z1p, .y1p) or a lot (CSV) here')
        }
        ${this.failure ? html`<span class="error" role="alert">${this.failure}</span>` : ''}
      </p>
      ${
        d && source
          ? html`<button type="button" @click=${() => (this.mappingOpen = true)}>Columns…</button>
              <button type="button" @click=${() => this.measured.set(null)}>Clear</button>
              <details>
                <summary>
                  ${d.kind === 'lot' ? 'Parts' : 'Points'} as a table, report and exports
                </summary>
                ${shareButtons(this, 'measured-report', () => measuredShared(this.store, d))}
                <div class="table">${pointsTable(d)}</div>
              </details>
              <lcr-measured-mapping
                .data=${d}
                .options=${source.options}
                .open=${this.mappingOpen}
                @mapping-close=${() => (this.mappingOpen = false)}
                @mapping-change=${(e: CustomEvent<MappingChange>) => {
                  this.mappingOpen = false;
                  void this.read(source.name, source.text, e.detail.options);
                }}
              ></lcr-measured-mapping>`
          : nothing
      }
    </section>`;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-measured-panel': LcrMeasuredPanel;
  }
}
