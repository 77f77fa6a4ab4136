// SPDX-License-Identifier: MIT
// The panel that edits the shared measurement settings.
import '../components/checkbox/checkbox';
import '../components/dropdown/dropdown';
import '../components/numericInput/numericInput';
import '../components/radioButton/radioButton';

import {
  BIASES,
  CELSIUS_UNITS,
  DEVICES,
  HERTZ_UNITS,
  MODES,
  OHM_UNITS,
  SOURCES,
  SPEEDS,
  VOLT_UNITS,
} from '../choices';
import type { CheckChange } from '../components/checkbox/checkbox';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import { LitElement, css, customElement, html, property } from '../components/input/input';
import {
  type ChoiceSetting,
  type Choices,
  type NumericSetting,
  SettingsController,
  SettingsStore,
} from '../settings';
import { type NumericOptions, TEMPERATURE_OPTIONS, numericField } from './numericField';
import { sectionStyles } from './styles';

@customElement('lcr-settings-panel')
export class LcrSettingsPanel extends LitElement {
  static override styles = [
    sectionStyles,
    css`
      /* Two rows: the four choices, then |Z| and f wide with the level, temperature, bias and
         cable beside them. */
      :host([compact]) .grid {
        grid-template-columns: repeat(8, minmax(0, 1fr));
        gap: 2px 12px;
      }
      :host([compact]) .grid > :nth-child(-n + 6) {
        grid-column: span 2;
      }
      :host([compact]) section {
        padding: 8px 14px 2px;
      }
      :host([compact]) h2 {
        position: absolute;
        width: 1px;
        height: 1px;
        overflow: hidden;
        clip-path: inset(50%);
      }
    `,
  ];

  /** A denser layout in four columns, its heading only for screen readers. */
  @property({ type: Boolean, reflect: true }) compact = false;

  @property({ attribute: false }) store = new SettingsStore();

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => {},
    );
  }

  protected override render() {
    const c = this.store.choices;
    return html`<section aria-labelledby="settings-heading">
      <h2 id="settings-heading">Measurement settings</h2>
      <div class="grid">
        ${this.radio('Model', 'device', DEVICES)}
        ${this.radio('Source impedance', 'src_imp', SOURCES)} ${this.radio('Mode', 'mode', MODES)}
        ${this.radio('Speed', 'speed', SPEEDS)}
        ${this.numeric('imp', c.mode === 'RDC' ? 'Resistance' : 'Impedance |Z|', OHM_UNITS, {
          min: 0,
          minExclusive: true,
        })}
        ${this.numeric('freq', 'Frequency', HERTZ_UNITS, { min: 0 })}
        ${this.numeric('test_volt', 'Test signal level', VOLT_UNITS, { min: 0, step: 0.01 })}
        ${this.numeric('temperature', 'Ambient temperature', CELSIUS_UNITS, TEMPERATURE_OPTIONS)}
        <lcr-dropdown
          label="DC bias"
          .options=${BIASES}
          .value=${c.bias}
          @change=${(e: CustomEvent<ChoiceChange>) => this.choose('bias', BIASES, e.detail.value)}
        ></lcr-dropdown>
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
    </section>`;
  }

  private radio<K extends ChoiceSetting>(
    label: string,
    key: K,
    options: readonly Choice<Choices[K]>[],
  ) {
    return html`<lcr-radio-group
      label=${label}
      .options=${options}
      .value=${this.store.choices[key]}
      @change=${(e: CustomEvent<ChoiceChange>) => this.choose(key, options, e.detail.value)}
    ></lcr-radio-group>`;
  }

  private choose<K extends ChoiceSetting>(
    key: K,
    options: readonly Choice<Choices[K]>[],
    value: string,
  ): void {
    const typed = chosen(options, value);
    if (typed !== undefined) this.store.choose(key, typed);
  }

  private numeric(
    field: NumericSetting,
    label: string,
    units: readonly string[],
    options: NumericOptions = {},
  ) {
    return numericField(field, label, this.store.text(field), units, options, (change) =>
      this.store.edit(field, change.text, change.value, change.stepped),
    );
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-settings-panel': LcrSettingsPanel;
  }
}
