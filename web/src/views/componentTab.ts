// SPDX-License-Identifier: MIT
// The component tab: a capacitor or an inductor measured with the shared settings (in AC mode),
// the intervals of every quantity engineers read (C, L, ESR, D, Q...), and a tolerance judged
// with guard bands.
import '../components/checkbox/checkbox';
import '../components/dropdown/dropdown';
import '../components/numericInput/numericInput';
import '../components/radioButton/radioButton';

import capacitorImage from '../assets/images/capacitor.png';
import inductorImage from '../assets/images/inductor.png';
import { type ComponentAnswer, type QuantityName, component } from '../bridge';
import {
  BIASES,
  CELSIUS_UNITS,
  DEVICES,
  HERTZ_UNITS,
  PART_UNITS,
  SOURCES,
  SPEEDS,
  VOLT_UNITS,
} from '../choices';
import type { CheckChange } from '../components/checkbox/checkbox';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import {
  LitElement,
  css,
  customElement,
  html,
  nothing,
  property,
  state,
} from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import { failureText } from '../compose';
import { degrees, dissipation, percent } from '../format';
import { formatEngineering, formatFixed, readField } from '../lib/arb_and_log';
import {
  type ChoiceSetting,
  type Choices,
  NUMERIC_SETTINGS,
  type NumericSetting,
  type Point,
  SettingsController,
  SettingsStore,
  pointArgs,
} from '../settings';
import { banner } from './banner';
import { QUANTITY_LABELS, formatInterval, formatValue, quantityText } from './componentFormat';
import { componentReportText, shareStyles, shareTools } from './componentShare';
import { findSuggestions, needsResolving, resolveNote } from './componentResolve';
import type { ComponentView, ShowMap, Suggestion } from './componentView';
import { type NumericOptions, TEMPERATURE_OPTIONS, numericField } from './numericField';
import './curvesPanel';
import './mapPanel';
import { bannerStyles, sectionStyles } from './styles';

// Kept apart so that the page can hold the fields without evaluating this tab's code at start.
import {
  type Circuit,
  type ComponentKind,
  ComponentSettings,
  type LossKind,
} from './componentSettings';
export { type Circuit, type ComponentKind, ComponentSettings, type LossKind };
export type { ComponentView, ShowMap, Suggestion };

const COMPONENTS: readonly Choice<ComponentKind>[] = [
  { value: 'cap', label: 'Capacitor', image: capacitorImage },
  { value: 'ind', label: 'Inductor', image: inductorImage },
];
const CIRCUITS: readonly Choice<Circuit>[] = [
  { value: 'auto', label: 'By the part' },
  { value: 'series', label: 'Series' },
  { value: 'parallel', label: 'Parallel' },
];
const LOSSES: readonly Choice<LossKind>[] = [
  { value: 'none', label: 'Not measured (ideal part)' },
  { value: 'd', label: 'D (dissipation factor)' },
  { value: 'q', label: 'Q (quality factor)' },
  { value: 'phase', label: 'Phase θ' },
];

@customElement('lcr-component-tab')
export class LcrComponentTab extends LitElement {
  static override styles = [
    sectionStyles,
    bannerStyles,
    shareStyles,
    css`
      :host {
        display: contents;
      }
      .column {
        display: grid;
        gap: 16px;
        align-content: start;
        min-width: 0;
      }
      .grid3 {
        display: grid;
        grid-template-columns: repeat(3, minmax(0, 1fr));
        gap: 6px 12px;
      }
      dd.primary {
        grid-column: 1 / -1;
        font-size: 1.5rem;
        text-align: left;
      }
      table {
        width: 100%;
        border-collapse: collapse;
        font-variant-numeric: tabular-nums;
        margin-top: 10px;
        font-size: 0.875rem;
      }
      th,
      td {
        text-align: left;
        padding: 2px 6px;
        border-bottom: 1px solid color-mix(in srgb, var(--border) 35%, transparent);
      }
      td.nominal,
      th {
        white-space: nowrap;
      }
      #component-tolerance dd {
        white-space: nowrap;
      }
      .resolve button.apply {
        font: inherit;
        font-size: 0.8125rem;
        margin-left: 6px;
        padding: 0 8px;
        border-radius: 5px;
        border: 1px solid var(--warn-border);
        background: var(--field);
        color: var(--text);
        cursor: pointer;
      }
      #component-tolerance {
        margin-top: 12px;
      }
      #component-tolerance dd {
        font-size: 1.05rem;
      }
      td.interval {
        text-align: right;
        font-weight: 600;
      }
      td.unresolved {
        color: var(--warn-text);
        font-weight: 500;
        text-align: right;
      }
      .outcome {
        display: inline-block;
        padding: 2px 10px;
        border-radius: 6px;
        font-weight: 700;
        border: 2px solid var(--border);
      }
      .outcome.pass {
        color: var(--ok);
        border-color: var(--ok);
      }
      .outcome.fail {
        color: var(--error);
        border-color: var(--error);
      }
      .outcome.undetermined {
        color: var(--warn-text);
        border-color: var(--warn-border);
      }
      .warning {
        color: var(--warn-text);
      }
      .resolve {
        margin-top: 10px;
        padding: 8px 12px;
        border: 2px solid var(--warn-border);
        background: var(--warn-bg);
        color: var(--warn-text);
        border-radius: 8px;
        font-size: 0.875rem;
      }
      .resolve p {
        margin: 0 0 4px;
      }
      .resolve ul {
        margin: 0;
        padding-left: 18px;
      }
      .stale td {
        color: var(--stale);
      }
    `,
  ];

  @property({ attribute: false }) store = new SettingsStore();
  @property({ attribute: false }) fields = new ComponentSettings();
  @state() private view: ComponentView = { status: 'pending' };
  private request = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.recalculate(),
    );
  }

  /** The last answer, for the report. */
  get current(): ComponentView {
    return this.view;
  }

  protected override render() {
    return html`<div class="column">${this.renderPart()} ${this.renderSettings()}</div>
      <div class="column">${this.renderResult()}</div>`;
  }

  private renderPart() {
    const s = this.fields;
    const cap = s.kind === 'cap';
    const part = PART_UNITS[s.kind];
    return html`<section aria-labelledby="component-heading">
      <h2 id="component-heading">Component</h2>
      <div class="grid">
        <lcr-radio-group
          class="wide"
          label="Component"
          .options=${COMPONENTS}
          .value=${s.kind}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const kind = chosen(COMPONENTS, e.detail.value);
            if (kind !== undefined) this.edited(() => this.chooseKind(kind), true);
          }}
        ></lcr-radio-group>
        ${numericField(
          'value',
          cap ? 'Capacitance' : 'Inductance',
          s.valueText,
          [part.unit],
          { min: 0, minExclusive: true, quantity: part.quantity },
          (c: NumericChange) =>
            this.edited(() => {
              s.valueText = c.text;
              s.value = c.value;
            }, c.stepped),
        )}
        ${this.settingField('freq', 'Frequency', HERTZ_UNITS, { min: 0, minExclusive: true })}
        <lcr-radio-group
          class="wide"
          label="Equivalent circuit"
          .options=${CIRCUITS}
          .value=${s.circuit}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const circuit = chosen(CIRCUITS, e.detail.value);
            if (circuit !== undefined) this.edited(() => (s.circuit = circuit), true);
          }}
        ></lcr-radio-group>
        <lcr-dropdown
          label="Measured loss"
          .options=${LOSSES}
          .value=${s.loss}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const loss = chosen(LOSSES, e.detail.value);
            if (loss !== undefined) this.edited(() => this.chooseLoss(loss), true);
          }}
        ></lcr-dropdown>
        ${s.loss === 'none' ? html`<div></div>` : this.lossField()}
        <lcr-numeric-input
          data-field="tolerance"
          label="Tolerance ± (%)"
          .value=${s.toleranceText}
          .units=${['%']}
          .prefixes=${false}
          .min=${0}
          .minExclusive=${true}
          .max=${100}
          .optional=${true}
          .stepping=${'log'}
          @value-change=${(e: CustomEvent<NumericChange>) =>
            this.edited(() => {
              s.toleranceText = e.detail.text;
              s.tolerance = e.detail.value;
            }, e.detail.stepped)}
        ></lcr-numeric-input>
        <lcr-numeric-input
          data-field="reading"
          label="Reading to judge"
          .value=${s.readingText}
          .units=${[part.unit]}
          .quantity=${part.quantity}
          .min=${0}
          .minExclusive=${true}
          .optional=${true}
          @value-change=${(e: CustomEvent<NumericChange>) =>
            this.edited(() => {
              s.readingText = e.detail.text;
              s.reading = e.detail.value;
            }, e.detail.stepped)}
        ></lcr-numeric-input>
      </div>
      <p class="note">
        Values take engineering notation with the unit: "10n", "10 nF", "4.7 µH". Leave the
        tolerance empty to skip it, the reading empty to see only the acceptance limits.
      </p>
    </section>`;
  }

  private lossField() {
    const s = this.fields;
    const phase = s.loss === 'phase';
    const cap = s.kind === 'cap';
    return html`<lcr-numeric-input
      data-field="loss"
      label=${phase ? 'Phase θ (°)' : s.loss === 'd' ? 'D' : 'Q'}
      .value=${s.lossText}
      .units=${phase ? ['°', 'deg'] : []}
      .prefixes=${!phase}
      .min=${phase ? (cap ? -90 : 0) : 0}
      .max=${phase ? (cap ? 0 : 90) : undefined}
      .minExclusive=${s.loss === 'q'}
      .stepping=${phase ? 'linear' : 'log'}
      .step=${phase ? 0.1 : 1}
      @value-change=${(e: CustomEvent<NumericChange>) =>
        this.edited(() => {
          s.lossText = e.detail.text;
          s.lossValue = e.detail.value;
        }, e.detail.stepped)}
    ></lcr-numeric-input>`;
  }

  /** Another kind of part: a value and reading written in the old kind's unit follow it. */
  private chooseKind(kind: ComponentKind): void {
    const s = this.fields;
    const from = PART_UNITS[s.kind].unit;
    const to = PART_UNITS[kind].unit;
    const swap = (text: string) => text.replace(new RegExp(`${from}(\\s*)$`), `${to}$1`);
    s.kind = kind;
    s.valueText = swap(s.valueText);
    s.readingText = swap(s.readingText);
    // A text refused for the old kind may be the new kind's value ("4.7 µH" for an inductor).
    const rules = { units: [to], min: 0, minExclusive: true };
    const read = (text: string) => {
      const v = readField(text, rules);
      return typeof v === 'number' ? v : null;
    };
    s.value = read(s.valueText);
    s.reading = s.readingText.trim() === '' ? null : read(s.readingText);
  }

  private chooseLoss(loss: LossKind): void {
    const s = this.fields;
    s.loss = loss;
    // A typical start for each, so the field is never empty and invalid at once.
    const start: Record<LossKind, [string, number | null]> = {
      none: ['', null],
      d: ['0.001', 0.001],
      q: ['100', 100],
      phase: [s.kind === 'cap' ? '-89.9' : '89.9', s.kind === 'cap' ? -89.9 : 89.9],
    };
    [s.lossText, s.lossValue] = start[loss];
  }

  private renderSettings() {
    const c = this.store.choices;
    return html`<section aria-labelledby="component-settings-heading">
      <h2 id="component-settings-heading">Measurement settings (shared with Impedance accuracy)</h2>
      <div class="grid3">
        ${this.choice('Model', 'device', DEVICES)} ${this.choice('Source', 'src_imp', SOURCES)}
        ${this.choice('Speed', 'speed', SPEEDS)}
        ${this.settingField('test_volt', 'Test signal level', VOLT_UNITS, {
          min: 0,
          minExclusive: true,
          step: 0.01,
        })}
        ${this.settingField('temperature', 'Ambient temperature', CELSIUS_UNITS, TEMPERATURE_OPTIONS)}
        ${this.choice('DC bias', 'bias', BIASES)}
        <div>
          <span class="label-spacer" aria-hidden="true">&nbsp;</span>
          <lcr-checkbox
            label="1 m cable"
            .checked=${c.cable === '1m'}
            @change=${(e: CustomEvent<CheckChange>) =>
              this.store.choose('cable', e.detail.checked ? '1m' : '0m')}
          ></lcr-checkbox>
        </div>
      </div>
      <p class="note">The part is measured in AC mode; its |Z| replaces the impedance setting.</p>
    </section>`;
  }

  private choice<K extends ChoiceSetting>(
    label: string,
    key: K,
    options: readonly Choice<Choices[K]>[],
  ) {
    return html`<lcr-dropdown
      label=${label}
      .options=${options}
      .value=${this.store.choices[key]}
      @change=${(e: CustomEvent<ChoiceChange>) => {
        const typed = chosen(options, e.detail.value);
        if (typed !== undefined) this.store.choose(key, typed);
      }}
    ></lcr-dropdown>`;
  }

  private settingField(
    key: NumericSetting,
    label: string,
    units: readonly string[],
    options: NumericOptions,
  ) {
    return numericField(`component_${key}`, label, this.store.text(key), units, options, (change) =>
      this.store.edit(key, change.text, change.value, change.stepped),
    );
  }

  private renderResult() {
    const view = this.view;
    const a = view.status === 'error' ? undefined : view.answer;
    const stale = view.status === 'stale' || view.status === 'error';
    const own = a?.tolerance?.quantity ?? ownQuantity(a);
    const ownQ = a?.quantities && own ? a.quantities[own] : null;
    const r = a?.result.defined ? a.result : undefined;
    const instead = a?.assessment.instead ?? {};
    return html`<section aria-labelledby="component-result-heading" class=${stale ? 'stale' : ''}>
      <h2 id="component-result-heading">Where the true values lie</h2>
      ${banner({
        status: view.status,
        ...(a ? { verdict: a.assessment.verdict, permitted: a.assessment.permitted_level } : {}),
        reasons: outOfRangeReasons(a),
        ...(view.message === undefined ? {} : { message: view.message }),
      })}
      <dl id="component-figures" data-status=${view.status}>
        <dt>${a ? partLabel(a) : 'Part'}</dt>
        <dd data-figure="component-limits" class="primary">${ownQ ? quantityText(ownQ) : '—'}</dd>
        <dt>Impedance |Z| at ${a ? formatValue(a.part.frequency, 'Hz') : 'the frequency'}</dt>
        <dd data-figure="reactance">${a ? formatValue(a.part.impedance, 'Ω', 6) : '—'}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${percent(r?.abs_acc, instead.abs_acc)}</dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${degrees(r?.abs_pha, { instead: instead.abs_pha })}</dd>
        <dt>D accuracy</dt>
        <dd data-figure="abs_d">${dissipation(r?.abs_d, { instead: instead.abs_d })}</dd>
      </dl>
      ${a?.tolerance ? this.renderTolerance(a) : nothing}
      ${a?.quantities ? this.renderQuantities(a) : nothing}
      ${resolveNote(this, a, this.view.suggestions, (change) => this.apply(change))}
      ${shareTools(
        this,
        () => componentReportText(this.store, this.fields, this.view),
        () => this.chartsForReport(),
      )}
    </section>`;
  }

  private renderQuantities(a: ComponentAnswer) {
    const q = a.quantities;
    if (!q) return nothing;
    return html`<table id="component-quantities" aria-label="Quantities of the part">
      <thead>
        <tr>
          <th scope="col">Quantity</th>
          <th scope="col">Nominal</th>
          <th scope="col">True value</th>
        </tr>
      </thead>
      <tbody>
        ${QUANTITY_LABELS.map(([key, label]) => {
          const entry = q[key];
          if (!entry) return nothing;
          return html`<tr data-quantity=${key}>
            <th scope="row">${label}</th>
            <td class="nominal">${formatValue(entry.nominal, entry.unit)}</td>
            <td class=${entry.resolved ? 'interval' : 'unresolved'}>${quantityText(entry)}</td>
          </tr>`;
        })}
      </tbody>
    </table>`;
  }

  private renderTolerance(a: ComponentAnswer) {
    const t = a.tolerance;
    if (!t) return nothing;
    const unit = t.unit;
    return html`<dl id="component-tolerance" aria-label="Tolerance">
      <dt>Tolerance ± ${formatFixed(t.percent, 3)} % of ${formatValue(t.nominal, unit, 6)}</dt>
      <dd data-figure="tolerance-limits">
        ${formatInterval(t.limits.lower, t.limits.upper, unit, 1)}
      </dd>
      <dt>Acceptance limits (guard-banded)</dt>
      <dd data-figure="acceptance">
        ${
          !a.defined
            ? '—'
            : t.acceptance
              ? formatInterval(t.acceptance.lower, t.acceptance.upper, unit, 2)
              : 'none: no reading can pass'
        }
      </dd>
      <dt>Tolerance : accuracy</dt>
      <dd data-figure="ratio">${t.ratio !== null ? `${t.ratio.toFixed(1)} : 1` : '—'}</dd>
      ${t.warning ? html`<dd class="limits warning" data-figure="warning">${t.warning}</dd>` : nothing}
      ${
        t.outcome
          ? html`<dt>Reading ${formatValue(t.reading, unit, 6)}</dt>
              <dd data-figure="outcome"><span class="outcome ${t.outcome}">${t.outcome}</span></dd>`
          : nothing
      }
    </dl>`;
  }

  /**
   * The map and the curves at the part's own point, for the printed report: on a store of their
   * own, so that the shared settings keep their impedance.
   */
  private chartsForReport(): HTMLElement[] {
    const a = this.view.answer;
    const point = this.store.point;
    if (!a?.defined || point === null) return [];
    const store = new SettingsStore(0);
    store.chooseAll({ ...this.store.choices, mode: 'AC' });
    const numbers = { ...point, imp: a.part.impedance };
    store.assign(
      Object.fromEntries(
        NUMERIC_SETTINGS.map((k) => [k, { text: String(numbers[k]), value: numbers[k] }]),
      ),
    );
    const map = document.createElement('lcr-map-panel');
    const curves = document.createElement('lcr-curves-panel');
    map.store = store;
    curves.store = store;
    return [map, curves];
  }

  /** Takes over a suggested change of the shared settings. */
  private apply(change: Partial<Point>): void {
    const { freq, ...choices } = change;
    this.store.chooseAll(choices);
    if (freq !== undefined) {
      this.store.assign({
        freq: { text: formatEngineering(freq, { separator: '' }), value: freq },
      });
    }
  }

  /** The tab's own fields change: show it, and recalculate after the debounce or at once. */
  private edited(apply: () => void, immediate: boolean): void {
    apply();
    this.fields.changed();
    this.requestUpdate();
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.recalculate(), immediate ? 0 : this.store.debounceMs);
  }

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const part = this.fields.part;
    const tolerance = this.fields.judged;
    const point = this.store.point;
    if (part === null || point === null || tolerance === undefined) {
      this.view = { ...this.view, status: this.view.answer ? 'stale' : 'invalid' };
      return;
    }
    const current = () => request === this.request;
    const args = (p: Point) => pointArgs({ ...p, mode: 'AC' });
    try {
      const answer = await component(args(point), part, tolerance);
      if (!current()) return;
      const unresolved = needsResolving(answer, part);
      this.view = {
        // The banner takes the verdict (green only for guaranteed); out of range only without
        // figures.
        status: answer.result.defined ? 'ok' : 'out-of-range',
        answer,
        ...(unresolved ? { suggestions: null } : {}),
      };
      if (!unresolved) return;
      const found = await findSuggestions(point, part, current);
      if (found === null) return;
      this.view = { ...this.view, suggestions: found };
    } catch (error) {
      if (!current()) return;
      this.view = { ...this.view, status: 'error', message: failureText(error) };
    }
  }
}

function ownQuantity(a: ComponentAnswer | undefined): QuantityName | undefined {
  if (!a) return undefined;
  const series = a.part.circuit === 'series';
  if (a.part.kind === 'capacitor') return series ? 'Cs' : 'Cp';
  if (a.part.kind === 'inductor') return series ? 'Ls' : 'Lp';
  return 'Z';
}

function partLabel(a: ComponentAnswer): string {
  const kind = a.part.kind === 'capacitor' ? 'Capacitance' : 'Inductance';
  return `${kind}, ${a.part.circuit} circuit`;
}

function outOfRangeReasons(a: ComponentAnswer | undefined): string[] {
  if (!a) return [];
  if (a.assessment.reasons.length > 0) return a.assessment.reasons;
  if (a.defined) return [];
  return [
    `The part's |Z| of ${formatValue(a.part.impedance, 'Ω')} at ${formatValue(a.part.frequency, 'Hz')} has no accuracy statement at these settings.`,
  ];
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-component-tab': LcrComponentTab;
  }
}
