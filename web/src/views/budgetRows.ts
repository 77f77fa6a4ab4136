// SPDX-License-Identifier: MIT
// The editor of the user's own rows of the budget: one line per row, its fields by its kind.
import {
  DISTRIBUTIONS,
  type Distribution,
  ROW_KINDS,
  type RowDraft,
  TARGETS,
  type Target,
} from '../budget';
import { html } from '../components/input/input';

/** What the editor does to the rows: changes one, or takes one away. */
export interface RowEdits {
  update(id: number, change: Partial<RowDraft>): void;
  remove(id: number): void;
}

function rowEditor(row: RowDraft, index: number, edits: RowEdits) {
  const n = index + 1;
  const input = (
    key: 'name' | 'value' | 'second' | 'divisor' | 'dof',
    label: string,
    placeholder = '',
  ) =>
    html`<input
      aria-label="${label} of row ${n}"
      placeholder=${placeholder}
      .value=${row[key]}
      @input=${(e: Event) => edits.update(row.id, { [key]: (e.target as HTMLInputElement).value })}
    />`;
  const choose = <T extends string>(
    key: 'distribution' | 'target',
    label: string,
    options: ReadonlyArray<readonly [T, string]>,
  ) =>
    html`<select
      aria-label="${label} of row ${n}"
      @change=${(e: Event) => edits.update(row.id, { [key]: (e.target as HTMLSelectElement).value })}
    >
      ${options.map(([v, text]) => html`<option value=${v} ?selected=${v === row[key]}>${text}</option>`)}
    </select>`;
  const kind = ROW_KINDS.find(([k]) => k === row.kind)?.[1] ?? row.kind;
  const fields = (() => {
    switch (row.kind) {
      case 'readings':
        return html`<td colspan="4">${input('value', 'Readings', '104.7n, 105.1n, 104.9n')}</td>`;
      case 'resolution':
        return html`<td>${input('value', 'Digit', '0.01')}</td>
          <td colspan="2">${choose<Target>('target', 'Acts on', TARGETS)}</td>
          <td></td>`;
      case 'compensation':
        return html`<td colspan="2">${input('value', 'Short residual (Ω)', 'Zs 5m')}</td>
          <td colspan="2">${input('second', 'Open residual (S)', 'Yo 1n')}</td>`;
      case 'temperature':
        return html`<td colspan="2">${input('value', 'Coefficient (ppm/K)', 'ppm/K')}</td>
          <td colspan="2">${input('second', 'Temperature difference (K)', 'ΔT')}</td>`;
      case 'free':
        return html`<td>${input('value', 'Value', 'a or U')}</td>
          <td>${choose<Distribution>('distribution', 'Distribution', DISTRIBUTIONS)}</td>
          <td>${input('divisor', 'Divisor', 'auto')}</td>
          <td>${choose<Target>('target', 'Acts on', TARGETS)}</td>`;
    }
  })();
  return html`<tr data-row=${n}>
    <td>${input('name', 'Name')}<span class="terms">${kind}</span></td>
    ${fields}
    <td>
      ${row.kind === 'readings' ? html`<span class="terms">n − 1</span>` : input('dof', 'ν', '∞')}
    </td>
    <td>
      <button type="button" aria-label="Remove row ${n}" @click=${() => edits.remove(row.id)}>
        ×
      </button>
    </td>
  </tr>`;
}

/** The rows' table, or a note while there are none. */
export function rowsEditor(rows: readonly RowDraft[], edits: RowEdits) {
  return rows.length === 0
    ? html`<p class="note">Only the data sheet's limits so far.</p>`
    : html`<table class="edit" id="budget-rows">
        <colgroup>
          <col class="name" />
          <col />
          <col />
          <col />
          <col />
          <col class="dof" />
          <col class="remove" />
        </colgroup>
        <tbody>
          ${rows.map((r, i) => rowEditor(r, i, edits))}
        </tbody>
      </table>`;
}
