// SPDX-License-Identifier: MIT
// The mapping dialog: how each column of a measured CSV is read, as found from its header, with
// a choice per column to set its meaning and unit by hand; and whether the file is a sweep or a
// lot, and which part's quantities a sweep's points get.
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
import type { Measured, PartChoice, ReadOptions } from '../measured';

export interface MappingChange {
  options: ReadOptions;
}

const SWEEP_MEANINGS = [
  'frequency',
  '|Z|',
  'theta',
  'R',
  'X',
  'Cs',
  'Cp',
  'Ls',
  'Lp',
  'Rp',
  'D',
  'Q',
];
const LOT_MEANINGS = ['id', 'nominal', 'tolerance', 'reading', 'D', 'theta', 'Q'];
const PARTS: ReadonlyArray<[PartChoice, string]> = [
  ['none', 'none'],
  ['capacitor', 'capacitor: Cs, Cp, D, ESR'],
  ['inductor', 'inductor: Ls, Lp, Q, ESR'],
  ['resistor', 'resistor: Rs, Xs'],
];

interface Row {
  header: string;
  meaning: string;
  unit: string;
}

@customElement('lcr-measured-mapping')
export class LcrMeasuredMapping extends LitElement {
  static override styles = css`
    dialog {
      background: var(--surface);
      color: var(--text);
      border: 1px solid var(--border);
      border-radius: 8px;
      font-size: 0.8125rem;
      max-width: min(90vw, 720px);
    }
    dialog::backdrop {
      background: rgb(0 0 0 / 0.35);
    }
    h3 {
      margin: 0 0 8px;
      font-size: 1rem;
    }
    table {
      border-collapse: collapse;
      margin: 8px 0;
    }
    td,
    th {
      padding: 2px 8px;
      text-align: left;
    }
    select,
    input,
    button {
      font: inherit;
      background: var(--field);
      color: var(--text);
      border: 1px solid var(--border);
      border-radius: 4px;
    }
    input:not([type='radio']) {
      width: 6em;
    }
    .buttons {
      display: flex;
      gap: 8px;
      justify-content: flex-end;
    }
    label {
      margin-right: 12px;
    }
    pre {
      font-size: 0.75rem;
      color: var(--muted);
      white-space: pre-wrap;
    }
  `;

  /** The file as read now. */
  @property({ attribute: false }) data: Measured | null = null;
  /** How it was read. */
  @property({ attribute: false }) options: ReadOptions = { kind: 'sweep', map: {}, part: 'none' };
  /** Shown while true. */
  @property({ type: Boolean }) open = false;
  @state() private rows: Row[] = [];
  @state() private kind: ReadOptions['kind'] = 'sweep';
  @state() private partChoice: PartChoice = 'none';
  @query('dialog') private dialog!: HTMLDialogElement;

  protected override willUpdate(changed: PropertyValues): void {
    if ((changed.has('open') && this.open) || changed.has('data')) {
      this.rows = (this.data?.mapping?.columns ?? []).map((c) => ({
        header: c.header,
        meaning: c.meaning,
        unit: c.unit,
      }));
      this.kind = this.options.kind;
      this.partChoice = this.options.part;
    }
  }

  protected override updated(changed: PropertyValues): void {
    if (!changed.has('open')) return;
    if (this.open && !this.dialog.open) this.dialog.showModal();
    if (!this.open && this.dialog.open) this.dialog.close();
  }

  private apply(): void {
    const map: Record<string, string> = {};
    const found = this.data?.mapping?.columns ?? [];
    this.rows.forEach((r, i) => {
      const was = found[i];
      if (
        this.kind === this.options.kind &&
        was &&
        was.meaning === r.meaning &&
        was.unit === r.unit
      )
        return;
      map[String(i + 1)] = r.meaning === '' ? '-' : r.unit ? `${r.meaning} [${r.unit}]` : r.meaning;
    });
    const kept = this.kind === this.options.kind ? this.options.map : {};
    const options: ReadOptions = {
      kind: this.kind,
      map: { ...kept, ...map },
      part: this.partChoice,
    };
    this.dispatchEvent(new CustomEvent<MappingChange>('mapping-change', { detail: { options } }));
  }

  private setRow(i: number, change: Partial<Row>): void {
    this.rows = this.rows.map((r, j) => (j === i ? { ...r, ...change } : r));
  }

  protected override render() {
    const meanings = this.kind === 'lot' ? LOT_MEANINGS : SWEEP_MEANINGS;
    const d = this.data;
    return html`<dialog
      aria-labelledby="mapping-heading"
      @close=${() => this.dispatchEvent(new CustomEvent('mapping-close'))}
    >
      <h3 id="mapping-heading">How ${d?.name ?? 'the file'} is read</h3>
      <div role="radiogroup" aria-label="Read as">
        ${(['sweep', 'lot'] as const).map(
          (k) =>
            html`<label
              ><input
                type="radio"
                name="kind"
                .checked=${this.kind === k}
                @change=${() => (this.kind = k)}
              />
              ${k === 'sweep' ? 'a sweep of one part' : 'a lot of parts'}</label
            >`,
        )}
      </div>
      ${
        this.kind === 'sweep'
          ? html`<label
              >Intervals of the part's quantities
              <select
                aria-label="Part"
                @change=${(e: Event) =>
                  (this.partChoice = (e.target as HTMLSelectElement).value as PartChoice)}
              >
                ${PARTS.map(
                  ([v, l]) =>
                    html`<option value=${v} ?selected=${v === this.partChoice}>${l}</option>`,
                )}
              </select></label
            >`
          : ''
      }
      ${
        this.rows.length === 0
          ? html`<p>A Touchstone file: its option line says how it is read.</p>`
          : html`<table aria-label="Columns">
              <tr>
                <th scope="col">Column</th>
                <th scope="col">Header</th>
                <th scope="col">Meaning</th>
                <th scope="col">Unit</th>
              </tr>
              ${this.rows.map(
                (r, i) =>
                  html`<tr data-column=${i + 1}>
                    <td>${i + 1}</td>
                    <th scope="row">${r.header}</th>
                    <td>
                      <select
                        aria-label="Meaning of column ${i + 1}"
                        @change=${(e: Event) =>
                          this.setRow(i, { meaning: (e.target as HTMLSelectElement).value })}
                      >
                        <option value="" ?selected=${r.meaning === ''}>not read</option>
                        ${meanings.map(
                          (m) =>
                            html`<option value=${m} ?selected=${m === r.meaning}>${m}</option>`,
                        )}
                      </select>
                    </td>
                    <td>
                      <input
                        aria-label="Unit of column ${i + 1}"
                        .value=${r.unit}
                        @input=${(e: Event) =>
                          this.setRow(i, { unit: (e.target as HTMLInputElement).value })}
                      />
                    </td>
                  </tr>`,
              )}
            </table>`
      }
      <pre>${d?.description ?? ''}</pre>
      <div class="buttons">
        <button type="button" @click=${() => this.dialog.close()}>Cancel</button>
        <button type="button" @click=${() => this.apply()}>Read again</button>
      </div>
    </dialog>`;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-measured-mapping': LcrMeasuredMapping;
  }
}
