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
import type { Assessment } from '../assessment';
import { LitElement, css, customElement, html, property, state } from '../components/input/input';
import type { SettingName } from '../description';
import { pointKey } from '../freshness';
import {
  type ChoiceSetting,
  type Choices,
  type NumericSetting,
  SettingsController,
  SettingsStore,
} from '../settings';
import { type NumericOptions, TEMPERATURE_OPTIONS, numericField } from './numericField';
import { segmented } from './choiceControl';
import { sectionStyles } from './styles';

@customElement('lcr-settings-panel')
export class LcrSettingsPanel extends LitElement {
  static override styles = [
    sectionStyles,
    css`
      /* Two rows: the four choices, then |Z|, f, the level and the temperature alike with the
         bias and cable beside them; each label on one line so that the inputs line up. */
      :host([compact]) .grid {
        grid-template-columns: repeat(16, minmax(0, 1fr));
        gap: 2px 12px;
      }
      :host([compact]) .grid > * {
        grid-column: span 3;
      }
      :host([compact]) .grid > :nth-child(-n + 4) {
        grid-column: span 4;
      }
      :host([compact]) .grid > :nth-child(n + 9) {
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
  /** The service's reasons about the settings of the point `key`, shown at their fields. */
  @state() private atSetting: { key: string; at: Assessment['at_setting'] } | null = null;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.check(),
    );
  }

  /** Asks (once per point, shared with the views) which settings the instrument does not cover. */
  private async check(): Promise<void> {
    const p = this.store.point;
    if (p === null) return;
    const key = pointKey(p);
    try {
      const a = await this.store.assess(p);
      this.atSetting = { key, at: a.at_setting };
    } catch {
      // The views say what failed; the fields keep no reason of a failed answer.
      this.atSetting = { key, at: {} };
    }
  }

  /** The reason about a setting, while it belongs to the settings as they are. */
  private warning(setting: SettingName): string | undefined {
    const p = this.store.point;
    if (p === null || this.atSetting === null || this.atSetting.key !== pointKey(p)) {
      return undefined;
    }
    return this.atSetting.at[setting];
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
    return segmented(this.store, label, key, options);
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
    return numericField(
      field,
      label,
      this.store.text(field),
      units,
      { ...options, warning: this.warning(field) },
      (change) => this.store.edit(field, change.text, change.value, change.stepped),
    );
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-settings-panel': LcrSettingsPanel;
  }
}
