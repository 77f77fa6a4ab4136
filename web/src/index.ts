// SPDX-License-Identifier: MIT
// The calculator page: the settings of one measurement point, its accuracy, and the conversion
// between component values and impedance. Every valid change recalculates after a short pause.
import './components/checkbox/checkbox';
import './components/darkModeSwitch/darkModeSwitch';
import './components/dropdown/dropdown';
import './components/expander/expander';
import './components/numericInput/numericInput';
import './components/radioButton/radioButton';
import './components/tabs/tabs';

import capacitorImage from './assets/images/capacitor.png';
import inductorImage from './assets/images/inductor.png';
import logoImage from './assets/images/logo.png';
import pelkarImage from './assets/images/pelkar.png';
import quorinImage from './assets/images/quorin.png';
import warningImage from './assets/images/warning.png';
import {
  BridgeError,
  type Bias,
  type CalculationResult,
  type CapacitanceUnit,
  type ComponentLimits,
  type Device,
  type InductanceUnit,
  type Mode,
  type SourceImpedance,
  type Speed,
  calc_back_cap,
  calc_back_ind,
  calc_imp_cap,
  calc_imp_ind,
  calculation,
} from './bridge';
import type { Choice } from './components/dropdown/dropdown';
import { LitElement, css, customElement, html, nothing, state } from './components/input/input';
import type { NumericChange } from './components/numericInput/numericInput';
import { outOfRangeHints } from './hints';
import { formatEngineering, formatFixed, prefixExponentFor } from './lib/arb_and_log';
import { installTheme } from './theme';

/** Pause after the last keystroke before a request goes out, milliseconds. */
const DEBOUNCE_MS = 150;
/** The full-size window, which has room to show the explanations open. */
const ROOMY = matchMedia('(min-width: 1400px) and (min-height: 900px)');
/** The performance mark set each time a new accuracy answer is shown. */
const RESULT_MARK = 'lcr-accuracy-result';

const DEVICES: Choice[] = [
  { value: 'PELKAR', label: 'PELKAR', image: pelkarImage },
  { value: 'QUORIN', label: 'QUORIN', image: quorinImage },
];
const SOURCES: Choice[] = [
  { value: '10R', label: '10 Ω' },
  { value: '100R', label: '100 Ω' },
];
const MODES: Choice[] = [
  { value: 'AC', label: 'AC' },
  { value: 'RDC', label: 'DC resistance' },
];
const SPEEDS: Choice[] = [
  { value: 'slow', label: 'Slow' },
  { value: 'medium', label: 'Medium' },
  { value: 'fast', label: 'Fast' },
];
const BIASES: Choice[] = [
  { value: 'Off', label: 'Off' },
  { value: 'Voltage', label: 'Voltage bias' },
  { value: 'Current', label: 'Current bias' },
];
const COMPONENTS: Choice[] = [
  { value: 'cap', label: 'Capacitor', image: capacitorImage },
  { value: 'ind', label: 'Inductor', image: inductorImage },
];
/** Component units with their factor to farads or henries. */
const CAPACITANCE_UNITS: ReadonlyArray<readonly [CapacitanceUnit, number]> = [
  ['pF', 1e-12],
  ['nF', 1e-9],
  ['\u00b5F', 1e-6],
  ['mF', 1e-3],
];
const INDUCTANCE_UNITS: ReadonlyArray<readonly [InductanceUnit, number]> = [
  ['nH', 1e-9],
  ['\u00b5H', 1e-6],
  ['mH', 1e-3],
  ['H', 1],
];

const OHM_UNITS = ['Ω', '\u2126', 'ohm', 'ohms'];
const HERTZ_UNITS = ['Hz'];
const VOLT_UNITS = ['V'];
const CELSIUS_UNITS = ['°C', 'C'];

type Figures = Extract<CalculationResult, { defined: true }>;
type Status = 'pending' | 'ok' | 'out-of-range' | 'stale' | 'invalid' | 'error';
type ComponentKind = 'cap' | 'ind';

interface AccuracyView {
  status: Status;
  figures?: Figures;
  /** The impedance the figures belong to, for the prefix of the limits. */
  imp?: number;
  hints?: string[];
  message?: string;
}

interface ComponentView {
  status: Status;
  reactance?: number;
  figures?: Figures;
  limits?: ComponentLimits;
  unit?: string;
  hints?: string[];
  message?: string;
}

const NUMERIC_FIELDS = ['imp', 'freq', 'test_volt', 'temperature', 'value', 'comp_freq'] as const;
type NumericField = (typeof NUMERIC_FIELDS)[number];

@customElement('lcr-app')
export class LcrApp extends LitElement {
  static override styles = css`
    :host {
      display: flex;
      flex-direction: column;
      height: 100vh;
      overflow: hidden;
    }
    header {
      display: flex;
      align-items: center;
      gap: 12px;
      padding: 10px 20px;
      background: var(--surface);
    }
    header img {
      width: 32px;
      height: 32px;
    }
    h1 {
      font-size: 1.15rem;
      margin: 0;
      flex: 1;
    }
    lcr-tabs {
      flex: 1;
      background: var(--surface);
    }
    .panel {
      display: grid;
      grid-template-columns: minmax(0, 1.15fr) minmax(0, 1fr);
      gap: 16px;
      padding: 16px 20px;
      background: var(--bg);
      height: 100%;
      box-sizing: border-box;
      overflow: auto;
      align-content: start;
    }
    section {
      background: var(--surface);
      border: 1px solid var(--border);
      border-radius: 10px;
      padding: 14px 16px;
      min-width: 0;
    }
    h2 {
      font-size: 1rem;
      margin: 0 0 10px;
    }
    .grid {
      display: grid;
      grid-template-columns: repeat(2, minmax(0, 1fr));
      gap: 6px 16px;
    }
    .grid .wide {
      grid-column: 1 / -1;
    }
    .row {
      display: grid;
      grid-template-columns: minmax(0, 1fr) auto;
      gap: 8px;
      align-items: start;
    }
    .label-spacer {
      display: block;
      font-size: 0.8125rem;
      margin-bottom: 4px;
    }
    .note {
      margin: 8px 0 0;
      font-size: 0.8125rem;
      color: var(--muted);
    }
    dl {
      margin: 0;
      display: grid;
      grid-template-columns: auto 1fr;
      gap: 4px 16px;
      align-items: baseline;
    }
    dt {
      color: var(--muted);
    }
    dd {
      margin: 0;
      text-align: right;
      font-size: 1.25rem;
      font-weight: 600;
      font-variant-numeric: tabular-nums;
    }
    dd.limits {
      grid-column: 1 / -1;
      font-size: 1.1rem;
      margin-top: -4px;
    }
    .stale dd {
      color: var(--stale);
    }
    .banner {
      display: flex;
      gap: 10px;
      align-items: flex-start;
      border-radius: 8px;
      padding: 8px 12px;
      margin-bottom: 12px;
      font-size: 0.875rem;
      border: 1px solid var(--border);
    }
    .banner img {
      width: 24px;
      height: 24px;
      flex: none;
    }
    .banner strong {
      display: block;
    }
    .banner ul {
      margin: 4px 0 0;
      padding-left: 18px;
    }
    .banner.ok {
      border-color: var(--ok);
      color: var(--ok);
    }
    .banner.out-of-range {
      background: var(--warn-bg);
      border: 2px solid var(--warn-border);
      color: var(--warn-text);
    }
    .banner.error {
      border: 2px solid var(--error);
      color: var(--error);
    }
    .banner.stale,
    .banner.pending {
      color: var(--muted);
    }
    lcr-expander {
      margin-top: 12px;
    }
    lcr-expander p {
      margin: 4px 0;
    }
    @media (min-width: 1400px) and (min-height: 900px) {
      .panel {
        gap: 24px;
        padding: 24px 32px;
      }
      section {
        padding: 20px 24px;
      }
      .grid {
        gap: 12px 24px;
      }
      dl {
        gap: 10px 24px;
      }
      dd {
        font-size: 1.5rem;
      }
      dd.limits {
        font-size: 1.3rem;
      }
      h2 {
        margin-bottom: 16px;
      }
    }
  `;

  @state() private tab = 'accuracy';
  @state() private device: Device = 'QUORIN';
  @state() private src_imp: SourceImpedance = '100R';
  @state() private mode: Mode = 'AC';
  @state() private speed: Speed = 'medium';
  @state() private cable: '0m' | '1m' = '0m';
  @state() private bias: Bias = 'Off';
  @state() private kind: ComponentKind = 'cap';
  @state() private capUnit: CapacitanceUnit = '\u00b5F';
  @state() private indUnit: InductanceUnit = 'mH';
  @state() private accuracy: AccuracyView = { status: 'pending' };
  @state() private component: ComponentView = { status: 'pending' };

  /** The start texts of the numeric fields, and the numbers they stand for (null: invalid). */
  private readonly texts: Record<NumericField, string> = {
    imp: '1k',
    freq: '1k',
    test_volt: '1',
    temperature: '23',
    value: '1',
    comp_freq: '1k',
  };
  private readonly numbers: Record<NumericField, number | null> = {
    imp: 1000,
    freq: 1000,
    test_volt: 1,
    temperature: 23,
    value: 1,
    comp_freq: 1000,
  };
  private timer: ReturnType<typeof setTimeout> | undefined;
  private accuracyRequest = 0;
  private componentRequest = 0;

  override connectedCallback(): void {
    super.connectedCallback();
    this.recalculate();
  }

  protected override render() {
    return html`
      <header>
        <img src=${logoImage} alt="" />
        <h1>LCR accuracy calculator</h1>
        <lcr-dark-mode-switch></lcr-dark-mode-switch>
      </header>
      <lcr-tabs
        .tabs=${[
          { id: 'accuracy', label: 'Impedance accuracy' },
          { id: 'components', label: 'Component values' },
        ]}
        .selected=${this.tab}
        @tab-change=${(e: CustomEvent<{ id: string }>) => this.set(() => (this.tab = e.detail.id))}
      >
        ${
          this.tab === 'accuracy'
            ? html`<div class="panel" slot="accuracy">
                ${this.renderSettings()} ${this.renderAccuracy()}
              </div>`
            : html`<div class="panel" slot="components">
                ${this.renderComponentInputs()} ${this.renderComponent()}
              </div>`
        }
      </lcr-tabs>
    `;
  }

  private renderSettings() {
    return html`<section aria-labelledby="settings-heading">
      <h2 id="settings-heading">Measurement settings</h2>
      <div class="grid">
        ${this.radio('Model', DEVICES, this.device, (v) => (this.device = v as Device))}
        ${this.radio('Source impedance', SOURCES, this.src_imp, (v) => (this.src_imp = v as SourceImpedance))}
        ${this.radio('Mode', MODES, this.mode, (v) => (this.mode = v as Mode))}
        ${this.radio('Speed', SPEEDS, this.speed, (v) => (this.speed = v as Speed))}
        ${this.numeric('imp', this.mode === 'RDC' ? 'Resistance' : 'Impedance |Z|', OHM_UNITS, {
          min: 0,
          minExclusive: true,
        })}
        ${this.numeric('freq', 'Frequency', HERTZ_UNITS, { min: 0 })}
        ${this.numeric('test_volt', 'Test signal level', VOLT_UNITS, { min: 0, step: 0.01 })}
        ${this.numeric('temperature', 'Ambient temperature', CELSIUS_UNITS, {
          prefixes: false,
          stepping: 'linear',
        })}
        <lcr-dropdown
          label="DC bias"
          .options=${BIASES}
          .value=${this.bias}
          @change=${(e: CustomEvent<{ value: string }>) => this.set(() => (this.bias = e.detail.value as Bias))}
        ></lcr-dropdown>
        <div>
          <span class="label-spacer" aria-hidden="true">&nbsp;</span>
          <lcr-checkbox
            label="1 m cable"
            .checked=${this.cable === '1m'}
            @change=${(e: CustomEvent<{ checked: boolean }>) =>
              this.set(() => (this.cable = e.detail.checked ? '1m' : '0m'))}
          ></lcr-checkbox>
        </div>
      </div>
    </section>`;
  }

  private renderAccuracy() {
    const view = this.accuracy;
    const f = view.status === 'out-of-range' ? undefined : view.figures;
    return html`<section
      aria-labelledby="accuracy-heading"
      class=${view.status === 'stale' || view.status === 'error' ? 'stale' : ''}
    >
      <h2 id="accuracy-heading">Accuracy</h2>
      ${this.banner(view.status, view.hints, view.message)}
      <dl id="accuracy-figures" data-status=${view.status}>
        <dt>Impedance accuracy</dt>
        <dd data-figure="imp_acc">${this.percent(f?.imp_acc)}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${this.percent(f?.abs_acc)}</dd>
        <dt>Phase accuracy</dt>
        <dd data-figure="pha_acc">${this.degrees(f?.pha_acc)}</dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${this.degrees(f?.abs_pha)}</dd>
        <dt>Absolute D accuracy</dt>
        <dd data-figure="abs_d">${f ? `± ${formatFixed(f.abs_d, 5)}` : '—'}</dd>
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${this.limits(f, view.imp)}</dd>
      </dl>
      <lcr-expander heading="About these figures" ?expanded=${ROOMY.matches}>
        <p>
          The impedance accuracy is the instrument's measurement accuracy at these settings; the
          absolute accuracy adds the calibration accuracy of the measurement range.
        </p>
        <p>
          The phase accuracy is the impedance accuracy read as an angle; D is the dissipation
          factor. The true impedance lies between the limits.
        </p>
      </lcr-expander>
    </section>`;
  }

  private renderComponentInputs() {
    const units = this.kind === 'cap' ? CAPACITANCE_UNITS : INDUCTANCE_UNITS;
    const unit = this.kind === 'cap' ? this.capUnit : this.indUnit;
    return html`<section aria-labelledby="component-heading">
      <h2 id="component-heading">Component</h2>
      <div class="grid">
        <div class="wide">
          ${this.radio('Component', COMPONENTS, this.kind, (v) => (this.kind = v as ComponentKind))}
        </div>
        <div class="row wide">
          ${this.numeric(
            'value',
            this.kind === 'cap' ? 'Capacitance' : 'Inductance',
            spellings(unit),
            {
              prefixes: false,
              min: 0,
              hideUnit: true,
            },
          )}
          <lcr-dropdown
            label="Unit"
            .options=${units.map(([u]) => ({ value: u, label: u }))}
            .value=${unit}
            @change=${(e: CustomEvent<{ value: string }>) =>
              this.set(() => {
                if (this.kind === 'cap') this.capUnit = e.detail.value as CapacitanceUnit;
                else this.indUnit = e.detail.value as InductanceUnit;
              })}
          ></lcr-dropdown>
        </div>
        ${this.numeric('comp_freq', 'Frequency', HERTZ_UNITS, { min: 0 })}
      </div>
      <p class="note">
        The accuracy is taken in AC mode with the settings of the Impedance accuracy tab:
        <strong>${this.settingsSummary()}</strong>.
      </p>
    </section>`;
  }

  private renderComponent() {
    const view = this.component;
    const ok = view.status !== 'out-of-range' && view.status !== 'error';
    const f = ok ? view.figures : undefined;
    const sorted =
      view.limits && ok ? [view.limits.lower, view.limits.upper].sort((a, b) => a - b) : undefined;
    const name = this.kind === 'cap' ? 'Capacitance limits' : 'Inductance limits';
    return html`<section
      aria-labelledby="component-result-heading"
      class=${view.status === 'stale' || view.status === 'error' ? 'stale' : ''}
    >
      <h2 id="component-result-heading">Impedance and accuracy</h2>
      ${this.banner(view.status, view.hints, view.message)}
      <dl id="component-figures" data-status=${view.status}>
        <dt>Reactance |X|</dt>
        <dd data-figure="reactance">
          ${
            view.reactance !== undefined && view.status !== 'error'
              ? formatEngineering(view.reactance, { unit: 'Ω', digits: 7, maxBaseDecimals: 3 })
              : '—'
          }
        </dd>
        <dt>Impedance accuracy</dt>
        <dd data-figure="imp_acc">${this.percent(f?.imp_acc)}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${this.percent(f?.abs_acc)}</dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${this.degrees(f?.abs_pha)}</dd>
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${this.limits(f, view.reactance)}</dd>
        <dt>${name}</dt>
        <dd data-figure="component-limits" class="limits">
          ${sorted ? `${formatFixed(sorted[0]!, 3)} … ${formatFixed(sorted[1]!, 3)} ${view.unit}` : '—'}
        </dd>
      </dl>
    </section>`;
  }

  private settingsSummary(): string {
    const source = SOURCES.find((c) => c.value === this.src_imp)!.label;
    const speed = SPEEDS.find((c) => c.value === this.speed)!.label.toLowerCase();
    const bias =
      this.bias === 'Off'
        ? 'no bias'
        : BIASES.find((c) => c.value === this.bias)!.label.toLowerCase();
    const cable = this.cable === '1m' ? '1 m cable' : 'no cable';
    return [
      this.device,
      `${source} source`,
      `${this.texts.test_volt} V`,
      speed,
      cable,
      bias,
      `${this.texts.temperature} °C`,
    ].join(' · ');
  }

  private banner(status: Status, hints?: string[], message?: string) {
    switch (status) {
      case 'ok':
        return html`<div class="banner ok" role="status">
          Within the instrument's specified range
        </div>`;
      case 'pending':
        return html`<div class="banner pending" role="status">Calculating…</div>`;
      case 'stale':
        return html`<div class="banner stale" role="status">
          Showing the last result: correct the marked field to recalculate
        </div>`;
      case 'invalid':
        return html`<div class="banner stale" role="status">
          Correct the marked field to calculate
        </div>`;
      case 'out-of-range':
        return html`<div class="banner out-of-range" role="status">
          <img src=${warningImage} alt="" />
          <div>
            <strong>Outside the instrument's specified range</strong>
            <ul>
              ${(hints ?? []).map((h) => html`<li>${h}</li>`)}
            </ul>
          </div>
        </div>`;
      case 'error':
        return html`<div class="banner error" role="alert">
          <div><strong>No result</strong>${message ?? nothing}</div>
        </div>`;
    }
  }

  private radio(label: string, options: Choice[], value: string, apply: (v: string) => void) {
    return html`<lcr-radio-group
      label=${label}
      .options=${options}
      .value=${value}
      @change=${(e: CustomEvent<{ value: string }>) => this.set(() => apply(e.detail.value))}
    ></lcr-radio-group>`;
  }

  private numeric(
    field: NumericField,
    label: string,
    units: string[],
    options: {
      min?: number;
      minExclusive?: boolean;
      prefixes?: boolean;
      stepping?: 'log' | 'linear';
      step?: number;
      hideUnit?: boolean;
    } = {},
  ) {
    return html`<lcr-numeric-input
      data-field=${field}
      label=${label}
      .value=${this.texts[field]}
      .units=${units}
      .prefixes=${options.prefixes ?? true}
      .min=${options.min}
      .minExclusive=${options.minExclusive ?? false}
      .stepping=${options.stepping ?? 'log'}
      .step=${options.step ?? 1}
      .hideUnit=${options.hideUnit ?? false}
      @value-change=${(e: CustomEvent<NumericChange>) => this.onNumber(field, e)}
    ></lcr-numeric-input>`;
  }

  private onNumber(field: NumericField, event: CustomEvent<NumericChange>): void {
    this.texts[field] = (event.target as HTMLInputElement).value;
    this.numbers[field] = event.detail.value;
    this.schedule(event.detail.stepped);
  }

  private set(apply: () => void): void {
    apply();
    this.schedule(true);
  }

  private percent(v: number | undefined): string {
    return v === undefined ? '—' : `± ${formatFixed(v, 3)} %`;
  }

  private degrees(v: number | undefined): string {
    return v === undefined ? '—' : `± ${formatFixed(v, 3)} °`;
  }

  /** "lower … upper" in the prefix that suits the impedance the figures belong to. */
  private limits(f: Figures | undefined, imp: number | undefined): string {
    if (!f) return '—';
    const options = {
      unit: 'Ω',
      digits: 7,
      maxBaseDecimals: 3,
      exponent: prefixExponentFor(imp ?? f.upper),
    };
    return `${formatEngineering(f.lower, options)} … ${formatEngineering(f.upper, options)}`;
  }

  /** Recalculates after the debounce, or at once for a click, a choice or a step. */
  private schedule(immediate: boolean): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.recalculate(), immediate ? 0 : DEBOUNCE_MS);
  }

  /** Only the tab in view asks the service; the other catches up when it is shown. */
  private recalculate(): void {
    if (this.tab === 'accuracy') void this.updateAccuracy();
    else void this.updateComponent();
  }

  private async updateAccuracy(): Promise<void> {
    const request = ++this.accuracyRequest;
    const { imp, freq, test_volt, temperature } = this.numbers;
    if (imp === null || freq === null || test_volt === null || temperature === null) {
      this.accuracy = { ...this.accuracy, status: this.accuracy.figures ? 'stale' : 'invalid' };
      return;
    }
    const point = {
      device: this.device,
      src_imp: this.src_imp,
      mode: this.mode,
      imp,
      freq,
      test_volt,
    };
    try {
      const result = await calculation(
        this.device,
        this.src_imp,
        imp,
        freq,
        test_volt,
        this.speed,
        this.cable,
        this.bias,
        this.mode,
        temperature,
      );
      if (request !== this.accuracyRequest) return;
      this.accuracy = result.defined
        ? { status: 'ok', figures: result, imp }
        : { ...this.accuracy, status: 'out-of-range', hints: outOfRangeHints(point) };
      // A user-timing mark when the answer is on screen, for the page benchmark.
      await this.updateComplete;
      performance.mark(RESULT_MARK);
    } catch (error) {
      if (request !== this.accuracyRequest) return;
      this.accuracy = { ...this.accuracy, status: 'error', message: describe(error) };
    }
  }

  private async updateComponent(): Promise<void> {
    const request = ++this.componentRequest;
    const { value, comp_freq: f, test_volt, temperature } = this.numbers;
    const cap = this.kind === 'cap';
    const unit = cap ? this.capUnit : this.indUnit;
    if (value === null || f === null || test_volt === null || temperature === null) {
      this.component = {
        ...this.component,
        status: this.component.reactance !== undefined ? 'stale' : 'invalid',
      };
      return;
    }
    const factor = (cap ? CAPACITANCE_UNITS : INDUCTANCE_UNITS).find(([u]) => u === unit)![1];
    const base = value * factor;
    const current = () => request === this.componentRequest;
    try {
      const reactance = cap
        ? await calc_imp_cap(f, base, unit as CapacitanceUnit)
        : await calc_imp_ind(f, base, unit as InductanceUnit);
      const result = await calculation(
        this.device,
        this.src_imp,
        reactance,
        f,
        test_volt,
        this.speed,
        this.cable,
        this.bias,
        'AC',
        temperature,
      );
      if (!current()) return;
      if (!result.defined) {
        const point = {
          device: this.device,
          src_imp: this.src_imp,
          mode: 'AC' as const,
          imp: reactance,
          freq: f,
          test_volt,
        };
        this.component = { status: 'out-of-range', reactance, hints: outOfRangeHints(point) };
        return;
      }
      const limits = cap
        ? await calc_back_cap(
            f,
            result.lower,
            result.upper,
            unit as CapacitanceUnit,
            result.abs_pha,
          )
        : await calc_back_ind(
            f,
            result.lower,
            result.upper,
            unit as InductanceUnit,
            result.abs_pha,
          );
      if (!current()) return;
      this.component = { status: 'ok', reactance, figures: result, limits, unit };
    } catch (error) {
      if (!current()) return;
      this.component = { status: 'error', message: describe(error) };
    }
  }
}

/** A unit as typed: "µF" also as "uF" or with the Greek mu, which keyboards give more often. */
function spellings(unit: string): string[] {
  return unit.includes('\u00b5')
    ? [unit, unit.replace('\u00b5', 'u'), unit.replace('\u00b5', '\u03bc')]
    : [unit];
}

/** A failure as the user reads it. */
function describe(error: unknown): string {
  if (error instanceof BridgeError && error.kind === 'zero_division') {
    return `A division by zero: the value and the frequency must not be 0 (${error.message})`;
  }
  return error instanceof Error ? error.message : String(error);
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-app': LcrApp;
  }
}

installTheme();
// The icons are tiny; fetching them now keeps the warning from appearing without its sign.
for (const url of [warningImage, capacitorImage, inductorImage, pelkarImage, quorinImage]) {
  new Image().src = url;
}
const icon = document.createElement('link');
icon.rel = 'icon';
icon.href = logoImage;
document.head.append(icon);
document.body.append(document.createElement('lcr-app'));
