// SPDX-License-Identifier: MIT
// "Uncertainty and decision": the budget of a part's measurement at the shared settings (the
// data sheet's rows and the user's), its result with k and ν_eff, the Monte Carlo check, and the
// decision against a tolerance with its rule and risks.
import {
  type BudgetAnswer,
  type BudgetQuantity,
  type BudgetRow,
  DECISION_TEXT,
  DISTRIBUTIONS,
  type Distribution,
  type Limits,
  QUANTITIES,
  ROW_KINDS,
  RULES,
  type RowDraft,
  type RowKind,
  type Rule,
  TARGETS,
  type Target,
  budget,
  monteCarloNote,
  newRow,
  readNumber,
  readPart,
  rowArgument,
  unitOf,
} from '../budget';
import type { Argument } from '../bridge';
import {
  LitElement,
  css,
  customElement,
  html,
  nothing,
  property,
  state,
} from '../components/input/input';
import { parseEngineering } from '../lib/arb_and_log';
import { SettingsController, type SettingsStore, pointArgs } from '../settings';
import { budgetReport } from './budgetShare';
import { formatValue } from './componentFormat';
import { shareButtons, shareStyles } from './share';
import { sectionStyles } from './styles';

type Status = 'ok' | 'invalid' | 'error' | 'pending';

/** The value in the unit of a row's target: % of |Z|, degrees, or the quantity's own. */
function inTarget(v: number, target: Target, unit: string): string {
  if (target === 'impedance') return `${formatValue(v, '')} %`;
  if (target === 'phase') return formatValue(v, '°');
  return formatValue(v, unit);
}

function percent(p: number, digits = 4): string {
  return `${formatValue(p * 100, '', digits)} %`;
}

function zone(l: Limits, unit: string): string {
  if (l.lower !== null && l.upper !== null && l.lower > l.upper) return 'none';
  const end = (v: number | null, sign: string) =>
    v === null ? `${sign}∞` : formatValue(v, unit, 6);
  return `${end(l.lower, '−')} … ${end(l.upper, '')}`;
}

/** A sensitivity in four significant digits, in exponent form when far from 1. */
function sensitivity(c: number): string {
  if (c === 0) return '0';
  const magnitude = Math.abs(c);
  return magnitude >= 1e-3 && magnitude < 1e4 ? formatValue(c, '') : c.toExponential(3);
}

function quantityLabel(q: BudgetQuantity): string {
  return q === 'Z' ? '|Z|' : q === 'theta' ? 'θ' : q;
}

@customElement('lcr-budget-panel')
export class LcrBudgetPanel extends LitElement {
  static override styles = [
    sectionStyles,
    shareStyles,
    css`
      :host {
        display: contents;
      }
      .column {
        display: flex;
        flex-direction: column;
        gap: 16px;
        min-width: 0;
      }
      label {
        display: flex;
        flex-direction: column;
        gap: 4px;
        font-size: 0.8125rem;
      }
      input,
      select,
      button {
        font: inherit;
        font-size: 0.875rem;
        color: var(--text);
        background: var(--field);
        border: 1px solid var(--border);
        border-radius: 6px;
        padding: 5px 7px;
        min-width: 0;
      }
      button {
        cursor: pointer;
      }
      input:focus-visible,
      select:focus-visible,
      button:focus-visible {
        outline: 2px solid var(--focus);
        outline-offset: 1px;
      }
      input[aria-invalid='true'] {
        border-color: var(--error);
      }
      .fields {
        display: grid;
        grid-template-columns: repeat(3, minmax(0, 1fr));
        gap: 8px 12px;
      }
      table {
        width: 100%;
        border-collapse: collapse;
        font-size: 0.8125rem;
        font-variant-numeric: tabular-nums;
      }
      th,
      td {
        text-align: left;
        padding: 4px 6px;
        border-bottom: 1px solid var(--border);
        vertical-align: top;
      }
      th {
        color: var(--muted);
        font-weight: 500;
      }
      td.n,
      th.n {
        text-align: right;
        white-space: nowrap;
      }
      table.edit td {
        padding: 3px 3px;
      }
      table.edit input,
      table.edit select {
        width: 100%;
        box-sizing: border-box;
      }
      .add {
        display: flex;
        gap: 8px;
        margin-top: 8px;
      }
      .terms {
        color: var(--muted);
        font-size: 0.75rem;
      }
      tr.has-terms td {
        border-bottom: none;
      }
      tr.terms-row td {
        padding-top: 0;
      }
      table.edit {
        table-layout: fixed;
      }
      table.edit col.name {
        width: 9em;
      }
      table.edit col.dof {
        width: 3.5em;
      }
      table.edit col.remove {
        width: 2.2em;
      }
      .problem {
        color: var(--error);
        font-size: 0.8125rem;
        margin: 8px 0 0;
      }
      .flag {
        margin: 10px 0 0;
        padding: 6px 10px;
        border-radius: 6px;
        font-size: 0.8125rem;
      }
      .flag.differs {
        background: var(--warn-bg);
        border: 1px solid var(--warn-border);
        color: var(--warn-text);
      }
      .flag.agrees {
        border: 1px solid var(--border);
        color: var(--muted);
      }
      .decision {
        font-size: 1.25rem;
        font-weight: 600;
        margin: 0 0 6px;
      }
      .decision[data-decision='pass'] {
        color: var(--ok);
      }
      .decision[data-decision='fail'] {
        color: var(--error);
      }
      .decision[data-decision^='conditional'] {
        color: var(--caution);
      }
      .stale table,
      .stale dl {
        opacity: 0.6;
      }
    `,
  ];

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
  }

  private schedule(immediate = false): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.recalculate(), immediate ? 0 : this.store.debounceMs);
  }

  private edit(apply: () => void): void {
    apply();
    this.schedule();
  }

  /** The request from the fields, or the first reason one cannot be made. */
  private read():
    | {
        part: { value: number; unit: string; d?: number };
        rows: { [key: string]: Argument }[];
        options: { [key: string]: Argument };
      }
    | string {
    const part = readPart(this.partText);
    if (typeof part === 'string') return `The reading: ${part}`;
    const withLoss: { value: number; unit: string; d?: number } = { ...part };
    if (this.dText.trim() !== '' && part.unit !== 'Ω') {
      const d = readNumber(this.dText, 'D');
      if (typeof d === 'string') return d;
      withLoss.d = d;
    }
    const rows: { [key: string]: Argument }[] = [];
    for (const [i, draft] of this.rows.entries()) {
      const row = rowArgument(draft, i);
      if (typeof row === 'string') return row;
      rows.push(row);
    }
    const coverage = readNumber(this.coverageText, 'The coverage probability');
    if (typeof coverage === 'string') return coverage;
    const options: { [key: string]: Argument } = { coverage: coverage / 100 };
    if (this.quantity !== '') options.quantity = this.quantity;
    if (this.toleranceText.trim() !== '' || this.nominalText.trim() !== '') {
      const unit = this.quantity === '' ? part.unit : unitOf(this.quantity, part.unit);
      const nominal = parseEngineering(this.nominalText, { units: unit ? [unit] : [] });
      if (!nominal.ok) return `The nominal value: ${nominal.reason}`;
      const tolerance = readNumber(this.toleranceText, 'The tolerance');
      if (typeof tolerance === 'string') return tolerance;
      const ratio = readNumber(this.ratioText, 'The ratio r');
      if (typeof ratio === 'string') return ratio;
      const decision: { [key: string]: Argument } = {
        nominal: nominal.value,
        percent: tolerance,
        rule: this.rule,
        r: ratio,
      };
      if (this.inToleranceText.trim() !== '') {
        const p = readNumber(this.inToleranceText, 'The in-tolerance probability');
        if (typeof p === 'string') return p;
        decision.in_tolerance = p / 100;
        if (this.pfaText.trim() !== '') {
          const pfa = readNumber(this.pfaText, 'The false-accept risk');
          if (typeof pfa === 'string') return pfa;
          decision.pfa = pfa / 100;
        }
      }
      options.decision = decision;
    }
    return { part: withLoss, rows, options };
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

  private renderRowEditor(row: RowDraft, index: number) {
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
        @input=${(e: Event) => this.updateRow(row.id, { [key]: (e.target as HTMLInputElement).value })}
      />`;
    const choose = <T extends string>(
      key: 'distribution' | 'target',
      label: string,
      options: ReadonlyArray<readonly [T, string]>,
    ) =>
      html`<select
        aria-label="${label} of row ${n}"
        @change=${(e: Event) => this.updateRow(row.id, { [key]: (e.target as HTMLSelectElement).value })}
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
        <button
          type="button"
          aria-label="Remove row ${n}"
          @click=${() => this.edit(() => (this.rows = this.rows.filter((r) => r.id !== row.id)))}
        >
          ×
        </button>
      </td>
    </tr>`;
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
        ${
          this.rows.length === 0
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
                  ${this.rows.map((r, i) => this.renderRowEditor(r, i))}
                </tbody>
              </table>`
        }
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

  private renderRow(r: BudgetRow, unit: string) {
    const terms = r.terms
      .map(
        (t) =>
          `${t.name} ${t.unit === '%' ? `${formatValue(t.value, '')} %` : formatValue(t.value, t.unit)}`,
      )
      .join(' · ');
    return html`<tr data-kind=${r.kind} class=${terms ? 'has-terms' : ''}>
        <td>${r.name}</td>
        <td>${r.type}</td>
        <td>${DISTRIBUTIONS.find(([d]) => d === r.distribution)?.[1] ?? r.distribution}</td>
        <td class="n">${inTarget(r.value, r.target, unit)}</td>
        <td class="n">${formatValue(r.divisor, '')}</td>
        <td class="n" data-figure="u">${inTarget(r.u, r.target, unit)}</td>
        <td class="n">${sensitivity(r.sensitivity)}</td>
        <td class="n">${formatValue(r.contribution, unit)}</td>
        <td class="n">${r.dof === null ? '∞' : formatValue(r.dof, '')}</td>
        <td class="n">${formatValue(r.share, '', 3)} %</td>
      </tr>
      ${
        terms
          ? html`<tr class="terms-row">
              <td colspan="10" class="terms">${terms}</td>
            </tr>`
          : nothing
      }`;
  }

  private renderResult(a: BudgetAnswer) {
    const unit = a.unit;
    const m = a.monte_carlo;
    return html`<section
      aria-label="Uncertainty budget"
      id="budget-result"
      data-status=${this.status}
      class=${this.status === 'ok' ? '' : 'stale'}
    >
      <h2>Budget of ${quantityLabel(a.quantity)} = ${formatValue(a.value, unit, 6)}</h2>
      ${a.verdict !== 'guaranteed' ? html`<p class="problem">${a.reasons.join(' ')}</p>` : nothing}
      <table>
        <thead>
          <tr>
            <th>Row</th>
            <th>Type</th>
            <th>Distribution</th>
            <th class="n">Value</th>
            <th class="n">Divisor</th>
            <th class="n">u</th>
            <th class="n">c</th>
            <th class="n">|c|·u</th>
            <th class="n">ν</th>
            <th class="n">Share</th>
          </tr>
        </thead>
        <tbody>
          ${a.rows.map((r) => this.renderRow(r, unit))}
        </tbody>
      </table>
      <dl style="margin-top: 12px">
        <dt>Combined uncertainty u<sub>c</sub></dt>
        <dd data-figure="combined">
          ${formatValue(a.combined, unit)}${a.relative !== null ? ` (${formatValue(a.relative, '', 3)} %)` : ''}
        </dd>
        <dt>Effective degrees of freedom ν<sub>eff</sub></dt>
        <dd data-figure="dof">${a.dof === null ? '∞' : formatValue(a.dof, '', 3)}</dd>
        <dt>Coverage factor k (${formatValue(a.coverage * 100, '', 4)} %)</dt>
        <dd data-figure="k">${a.k.toFixed(3)}</dd>
        <dt>Expanded uncertainty U</dt>
        <dd data-figure="expanded">± ${formatValue(a.expanded, unit)}</dd>
      </dl>
      ${
        m
          ? html`<p
              class="flag ${m.agrees ? 'agrees' : 'differs'}"
              id="budget-monte-carlo"
              data-disagreement=${m.disagreement}
            >
              Monte Carlo (${m.trials.toLocaleString('en')} trials):
              ${zone({ lower: m.low, upper: m.high }, unit)}, u ${formatValue(m.u, unit)}.
              ${monteCarloNote(m)}
            </p>`
          : a.monte_carlo_error
            ? html`<p class="flag differs">Monte Carlo: ${a.monte_carlo_error}</p>`
            : nothing
      }
    </section>`;
  }

  private renderDecision(a: BudgetAnswer) {
    const d = a.decision;
    if (!d) return nothing;
    const unit = a.unit;
    const ruleText = (r: Rule) => RULES.find(([x]) => x === r)?.[1] ?? r;
    return html`<section aria-label="Decision" id="budget-decision">
      <h2>Decision</h2>
      <p class="decision" data-decision=${d.decision}>${DECISION_TEXT[d.decision]}</p>
      <dl>
        <dt>Rule</dt>
        <dd style="font-size: 1rem">${ruleText(d.rule)}</dd>
        <dt>Tolerance</dt>
        <dd style="font-size: 1rem">${zone(d.limits, unit)}</dd>
        <dt>Probability of conformance</dt>
        <dd data-figure="conformance">${percent(d.conformance)}</dd>
      </dl>
      <table style="margin-top: 10px" id="budget-outcomes">
        <thead>
          <tr>
            <th>Rule</th>
            <th class="n">Guard band</th>
            <th class="n">Acceptance</th>
            <th>Decision</th>
          </tr>
        </thead>
        <tbody>
          ${d.outcomes.map(
            (o) =>
              html`<tr data-rule=${o.rule}>
                <td>${ruleText(o.rule)}</td>
                <td class="n">${formatValue(o.guard_band, unit)}</td>
                <td class="n">${zone(o.acceptance, unit)}</td>
                <td>${DECISION_TEXT[o.decision]}</td>
              </tr>`,
          )}
        </tbody>
      </table>
      ${
        d.risk
          ? html`<p class="note" id="budget-risk">
              For a process ${formatValue(d.prior?.mean ?? null, unit)} ±
              ${formatValue(d.prior?.sigma ?? null, unit)} (σ): false accept ${percent(d.risk.pfa)},
              false reject ${percent(d.risk.pfr)}.
              ${
                d.pfa_guard_band !== null && d.pfa_target !== null
                  ? html`A guard band of ${formatValue(d.pfa_guard_band, unit)} meets a false accept
                    of ${percent(d.pfa_target)} (false reject
                    ${percent(d.pfa_guard_band_risk?.pfr ?? 0)}).`
                  : nothing
              }
            </p>`
          : html`<p class="note">
              Give the process' in-tolerance probability for the false accept and reject risks.
            </p>`
      }
    </section>`;
  }

  protected override render() {
    const a = this.answer;
    return html`<div class="column">${this.renderInputs()}</div>
      <div class="column">
        ${this.problem ? html`<p class="problem" role="alert" id="budget-problem">${this.problem}</p>` : nothing}
        ${a ? this.renderResult(a) : nothing} ${a ? this.renderDecision(a) : nothing}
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
