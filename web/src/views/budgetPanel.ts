// SPDX-License-Identifier: MIT
// "Uncertainty and decision": the budget of a part's measurement at the shared settings (the
// data sheet's rows and the user's), its result with k and ν_eff, the Monte Carlo check, and the
// decision against a tolerance with its rule and risks. The tab keeps the fields and asks; the
// modules beside it read the request and draw the answer.
import {
  type BudgetAnswer,
  type BudgetQuantity,
  QUANTITIES,
  ROW_KINDS,
  RULES,
  type RowDraft,
  type RowKind,
  type Rule,
  budget,
  newRow,
} from '../budget';
import {
  LitElement,
  customElement,
  html,
  nothing,
  property,
  state,
} from '../components/input/input';
import { SettingsController, type SettingsStore, pointArgs } from '../settings';
import { budgetDecision } from './budgetDecision';
import { readBudget } from './budgetRequest';
import { budgetResult } from './budgetResult';
import { rowsEditor } from './budgetRows';
import { budgetReport } from './budgetShare';
import { budgetStyles } from './budgetStyles';
import { PrintedWhileShown, shareButtons, shareStyles } from './share';
import { sectionStyles } from './styles';

type Status = 'ok' | 'invalid' | 'error' | 'pending';

@customElement('lcr-budget-panel')
export class LcrBudgetPanel extends LitElement {
  static override styles = [sectionStyles, shareStyles, budgetStyles];

  /** The shared settings; the part's reading gives |Z|. */
  @property({ attribute: false }) store!: SettingsStore;

  @state() private partText = '104.9 nF';
  @state() private dText = '0.001';
  @state() private quantity: BudgetQuantity | '' = '';
  @state() private coverageText = '95.45';
  @state() private rows: RowDraft[] = [];
  @state() private addKind: RowKind = 'readings';
  @state() private nominalText = '100 nF';
  @state() private toleranceText = '5';
  @state() private rule: Rule = 'simple';
  @state() private ratioText = '1';
  @state() private inToleranceText = '';
  @state() private pfaText = '';
  @state() private answer: BudgetAnswer | null = null;
  @state() private status: Status = 'pending';
  @state() private problem = '';
  private request = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => this.schedule(true),
    );
    new PrintedWhileShown(this, () =>
      this.answer ? { report: budgetReport(this.store, this.partText, this.answer) } : null,
    );
  }

  private schedule(immediate = false): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.recalculate(), immediate ? 0 : this.store.debounceMs);
  }

  private edit(apply: () => void): void {
    apply();
    this.schedule();
  }

  private read() {
    return readBudget({
      partText: this.partText,
      dText: this.dText,
      quantity: this.quantity,
      coverageText: this.coverageText,
      rows: this.rows,
      nominalText: this.nominalText,
      toleranceText: this.toleranceText,
      rule: this.rule,
      ratioText: this.ratioText,
      inToleranceText: this.inToleranceText,
      pfaText: this.pfaText,
    });
  }

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const point = this.store.point;
    const read = this.read();
    if (point === null || typeof read === 'string') {
      this.status = 'invalid';
      this.problem = typeof read === 'string' ? read : 'A setting above does not read.';
      return;
    }
    try {
      const answer = await budget(pointArgs({ ...point, mode: 'AC' }), read);
      if (request !== this.request) return;
      this.answer = answer;
      this.status = 'ok';
      this.problem = '';
    } catch (error) {
      if (request !== this.request) return;
      this.status = 'error';
      this.problem = error instanceof Error ? error.message : String(error);
    }
  }

  private text(label: string, value: string, set: (v: string) => void, id: string) {
    return html`<label
      >${label}<input
        data-field=${id}
        .value=${value}
        @input=${(e: Event) => this.edit(() => set((e.target as HTMLInputElement).value))}
    /></label>`;
  }

  private select<T extends string>(
    label: string,
    value: T,
    options: ReadonlyArray<readonly [T, string]>,
    set: (v: T) => void,
    id: string,
  ) {
    return html`<label
      >${label}<select
        data-field=${id}
        @change=${(e: Event) => this.edit(() => set((e.target as HTMLSelectElement).value as T))}
      >
        ${options.map(([v, text]) => html`<option value=${v} ?selected=${v === value}>${text}</option>`)}
      </select></label
    >`;
  }

  private updateRow(id: number, change: Partial<RowDraft>): void {
    this.edit(() => {
      this.rows = this.rows.map((r) => (r.id === id ? { ...r, ...change } : r));
    });
  }

  private renderInputs() {
    return html`<section aria-label="Measurement">
        <h2>Measurement</h2>
        <div class="fields">
          ${this.text('Reading', this.partText, (v) => (this.partText = v), 'budget-part')}
          ${this.text('D (loss, optional)', this.dText, (v) => (this.dText = v), 'budget-d')}
          ${this.select('Quantity', this.quantity, QUANTITIES, (v) => (this.quantity = v), 'budget-quantity')}
          ${this.text('Coverage, %', this.coverageText, (v) => (this.coverageText = v), 'budget-coverage')}
        </div>
        <p class="note">
          |Z| and θ come from the reading at the settings above; the data sheet's limits enter as
          rectangular distributions.
        </p>
      </section>
      <section aria-label="Your contributions">
        <h2>Your contributions</h2>
        ${rowsEditor(this.rows, {
          update: (id, change) => this.updateRow(id, change),
          remove: (id) => this.edit(() => (this.rows = this.rows.filter((r) => r.id !== id))),
        })}
        <div class="add">
          <select
            aria-label="Kind of row to add"
            @change=${(e: Event) => (this.addKind = (e.target as HTMLSelectElement).value as RowKind)}
          >
            ${ROW_KINDS.map(([k, text]) => html`<option value=${k} ?selected=${k === this.addKind}>${text}</option>`)}
          </select>
          <button
            type="button"
            @click=${() => this.edit(() => (this.rows = [...this.rows, newRow(this.addKind)]))}
          >
            Add row
          </button>
        </div>
      </section>
      <section aria-label="Tolerance and rule">
        <h2>Tolerance and rule</h2>
        <div class="fields">
          ${this.text('Nominal', this.nominalText, (v) => (this.nominalText = v), 'budget-nominal')}
          ${this.text('Tolerance, ± %', this.toleranceText, (v) => (this.toleranceText = v), 'budget-tolerance')}
          ${this.select('Decision rule', this.rule, RULES, (v) => (this.rule = v), 'budget-rule')}
          ${this.text('Guard band ratio r', this.ratioText, (v) => (this.ratioText = v), 'budget-ratio')}
          ${this.text('Process in tolerance, %', this.inToleranceText, (v) => (this.inToleranceText = v), 'budget-prior')}
          ${this.text('False-accept target, %', this.pfaText, (v) => (this.pfaText = v), 'budget-pfa')}
        </div>
      </section>`;
  }

  protected override render() {
    const a = this.answer;
    return html`<div class="column">${this.renderInputs()}</div>
      <div class="column">
        ${this.problem ? html`<p class="problem" role="alert" id="budget-problem">${this.problem}</p>` : nothing}
        ${a ? budgetResult(a, this.status) : nothing} ${a ? budgetDecision(a) : nothing}
        ${
          a
            ? shareButtons(this, 'budget-report', () => ({
                report: budgetReport(this.store, this.partText, a),
                answer: a,
              }))
            : nothing
        }
      </div>`;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-budget-panel': LcrBudgetPanel;
  }
}
