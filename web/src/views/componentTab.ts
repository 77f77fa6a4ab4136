// SPDX-License-Identifier: MIT
// The component tab: a capacitor or an inductor at its own frequency, measured with the shared
// settings in AC mode; its reactance, accuracy and value limits.
import capacitorImage from '../assets/images/capacitor.png';
import inductorImage from '../assets/images/inductor.png';
import type { CapacitanceUnit, InductanceUnit } from '../bridge';
import { BIASES, HERTZ_UNITS, SOURCES, SPEEDS, labelOf } from '../choices';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import { LitElement, customElement, html, property, state } from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import {
  CAPACITANCE_UNITS,
  type Figures,
  INDUCTANCE_UNITS,
  type Part,
  failureText,
  partAccuracy,
} from '../compose';
import { degrees, impedanceLimits, ohms, percent } from '../format';
import { formatFixed } from '../lib/arb_and_log';
import { SettingsController, SettingsStore } from '../settings';
import { type Status, banner } from './banner';
import { numericField } from './numericField';
import { bannerStyles, sectionStyles } from './styles';
import { css } from '../components/input/input';

type ComponentKind = 'cap' | 'ind';

const COMPONENTS: readonly Choice<ComponentKind>[] = [
  { value: 'cap', label: 'Capacitor', image: capacitorImage },
  { value: 'ind', label: 'Inductor', image: inductorImage },
];
const CAPACITANCE_CHOICES: readonly Choice<CapacitanceUnit>[] = CAPACITANCE_UNITS.map(([u]) => ({
  value: u,
  label: u,
}));
const INDUCTANCE_CHOICES: readonly Choice<InductanceUnit>[] = INDUCTANCE_UNITS.map(([u]) => ({
  value: u,
  label: u,
}));

/** What the tab's own fields hold; kept by the page so it survives switching tabs. */
export class ComponentSettings {
  kind: ComponentKind = 'cap';
  capUnit: CapacitanceUnit = '\u00b5F';
  indUnit: InductanceUnit = 'mH';
  valueText = '1';
  value: number | null = 1;
  freqText = '1k';
  freq: number | null = 1000;

  /** The part the fields describe, or null while a field is invalid. */
  get part(): Part | null {
    if (this.value === null || this.freq === null) return null;
    return this.kind === 'cap'
      ? { kind: 'cap', value: this.value, unit: this.capUnit, freq: this.freq }
      : { kind: 'ind', value: this.value, unit: this.indUnit, freq: this.freq };
  }
}

interface ComponentView {
  status: Status;
  reactance?: number;
  figures?: Figures;
  limits?: { lower: number; upper: number };
  unit?: string;
  reasons?: string[];
  message?: string;
}

@customElement('lcr-component-tab')
export class LcrComponentTab extends LitElement {
  static override styles = [
    sectionStyles,
    bannerStyles,
    css`
      :host {
        display: contents;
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

  protected override render() {
    return html`${this.renderInputs()} ${this.renderResult()}`;
  }

  private renderInputs() {
    const s = this.fields;
    const cap = s.kind === 'cap';
    const unit = cap ? s.capUnit : s.indUnit;
    return html`<section aria-labelledby="component-heading">
      <h2 id="component-heading">Component</h2>
      <div class="grid">
        <div class="wide">
          <lcr-radio-group
            label="Component"
            .options=${COMPONENTS}
            .value=${s.kind}
            @change=${(e: CustomEvent<ChoiceChange>) => {
              const kind = chosen(COMPONENTS, e.detail.value);
              if (kind !== undefined) this.edited(() => (s.kind = kind), true);
            }}
          ></lcr-radio-group>
        </div>
        <div class="row wide">
          ${numericField(
            'value',
            cap ? 'Capacitance' : 'Inductance',
            s.valueText,
            spellings(unit),
            { prefixes: false, min: 0, hideUnit: true },
            (c: NumericChange) =>
              this.edited(() => {
                s.valueText = c.text;
                s.value = c.value;
              }, c.stepped),
          )}
          <lcr-dropdown
            label="Unit"
            .options=${cap ? CAPACITANCE_CHOICES : INDUCTANCE_CHOICES}
            .value=${unit}
            @change=${(e: CustomEvent<ChoiceChange>) => this.chooseUnit(e.detail.value)}
          ></lcr-dropdown>
        </div>
        ${numericField(
          'comp_freq',
          'Frequency',
          s.freqText,
          HERTZ_UNITS,
          { min: 0 },
          (c: NumericChange) =>
            this.edited(() => {
              s.freqText = c.text;
              s.freq = c.value;
            }, c.stepped),
        )}
      </div>
      <p class="note">
        The accuracy is taken in AC mode with the settings of the Impedance accuracy tab:
        <strong>${this.settingsSummary()}</strong>.
      </p>
    </section>`;
  }

  private renderResult() {
    const view = this.view;
    const ok = view.status !== 'out-of-range' && view.status !== 'error';
    const f = ok ? view.figures : undefined;
    const sorted =
      view.limits && ok ? [view.limits.lower, view.limits.upper].sort((a, b) => a - b) : undefined;
    const name = this.fields.kind === 'cap' ? 'Capacitance limits' : 'Inductance limits';
    return html`<section
      aria-labelledby="component-result-heading"
      class=${view.status === 'stale' || view.status === 'error' ? 'stale' : ''}
    >
      <h2 id="component-result-heading">Impedance and accuracy</h2>
      ${banner(view.status, view.reasons, view.message)}
      <dl id="component-figures" data-status=${view.status}>
        <dt>Reactance |X|</dt>
        <dd data-figure="reactance">
          ${view.reactance !== undefined && view.status !== 'error' ? ohms(view.reactance) : '—'}
        </dd>
        <dt>Impedance accuracy</dt>
        <dd data-figure="imp_acc">${percent(f?.imp_acc)}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${percent(f?.abs_acc)}</dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${degrees(f?.abs_pha)}</dd>
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${impedanceLimits(f, view.reactance)}</dd>
        <dt>${name}</dt>
        <dd data-figure="component-limits" class="limits">
          ${
            sorted
              ? `${formatFixed(sorted[0] ?? NaN, 3)} … ${formatFixed(sorted[1] ?? NaN, 3)} ${view.unit}`
              : '—'
          }
        </dd>
      </dl>
    </section>`;
  }

  private chooseUnit(value: string): void {
    const s = this.fields;
    if (s.kind === 'cap') {
      const unit = chosen(CAPACITANCE_CHOICES, value);
      if (unit !== undefined) this.edited(() => (s.capUnit = unit), true);
    } else {
      const unit = chosen(INDUCTANCE_CHOICES, value);
      if (unit !== undefined) this.edited(() => (s.indUnit = unit), true);
    }
  }

  private settingsSummary(): string {
    const c = this.store.choices;
    const speed = labelOf(SPEEDS, c.speed).toLowerCase();
    const bias = c.bias === 'Off' ? 'no bias' : labelOf(BIASES, c.bias).toLowerCase();
    const cable = c.cable === '1m' ? '1 m cable' : 'no cable';
    return [
      c.device,
      `${labelOf(SOURCES, c.src_imp)} source`,
      `${this.store.text('test_volt')} V`,
      speed,
      cable,
      bias,
      `${this.store.text('temperature')} °C`,
    ].join(' · ');
  }

  /** The tab's own fields change: show it, and recalculate after the debounce or at once. */
  private edited(apply: () => void, immediate: boolean): void {
    apply();
    this.requestUpdate();
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.recalculate(), immediate ? 0 : this.store.debounceMs);
  }

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const part = this.fields.part;
    const point = this.store.point;
    if (part === null || point === null) {
      this.view = {
        ...this.view,
        status: this.view.reactance !== undefined ? 'stale' : 'invalid',
      };
      return;
    }
    const current = () => request === this.request;
    try {
      const { reactance, accuracy, limits } = await partAccuracy(point, part);
      if (!current()) return;
      this.view = accuracy.defined
        ? {
            status: 'ok',
            reactance,
            figures: accuracy.figures,
            ...(limits ? { limits } : {}),
            unit: part.unit,
          }
        : { status: 'out-of-range', reactance, reasons: accuracy.reasons };
    } catch (error) {
      if (!current()) return;
      this.view = { status: 'error', message: failureText(error) };
    }
  }
}

/** A unit as typed: "µF" also as "uF" or with the Greek mu, which keyboards give more often. */
function spellings(unit: string): string[] {
  return unit.includes('\u00b5')
    ? [unit, unit.replace('\u00b5', 'u'), unit.replace('\u00b5', '\u03bc')]
    : [unit];
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-component-tab': LcrComponentTab;
  }
}
