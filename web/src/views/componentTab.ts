// SPDX-License-Identifier: MIT
// The component tab: a capacitor or an inductor measured with the shared settings (in AC mode),
// the intervals of every quantity engineers read (C, L, ESR, D, Q...), a tolerance judged with
// guard bands, and the best settings for the part.
import '../components/checkbox/checkbox';
import '../components/dropdown/dropdown';
import './advicePanel';
import './curvesPanel';
import './mapPanel';
import './measuredPanel';

import { readBreakdown } from '../assessment';
import { component } from '../bridge';
import { BIASES, CELSIUS_UNITS, DEVICES, SOURCES, SPEEDS, VOLT_UNITS } from '../choices';
import type { CheckChange } from '../components/checkbox/checkbox';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import {
  LitElement,
  type PropertyValues,
  customElement,
  html,
  property,
  state,
} from '../components/input/input';
import { failureText } from '../compose';
import {
  type ChoiceSetting,
  type Choices,
  type NumericSetting,
  SettingsController,
  SettingsStore,
  pointArgs,
} from '../settings';
import { type PartHost, renderPart } from './componentPart';
import { segmented } from './choiceControl';
import { renderResult } from './componentResult';
import { componentReportText, shareStyles, shareTools } from './componentShare';
import { PrintedWhileShown } from './printing';
import { componentStyles } from './componentStyles';
import type { AdviceSummary, ComponentView, ShowMap } from './componentView';
import { pointCharts } from './mapReport';
import { type NumericOptions, TEMPERATURE_OPTIONS, numericField } from './numericField';
import { bannerStyles, sectionStyles } from './styles';

// Kept apart so that the page can hold the fields without evaluating this tab's code at start.
import {
  type Circuit,
  type ComponentKind,
  ComponentSettings,
  type LossKind,
} from './componentSettings';
export { type Circuit, type ComponentKind, ComponentSettings, type LossKind };
export type { ComponentView, ShowMap };

@customElement('lcr-component-tab')
export class LcrComponentTab extends LitElement implements PartHost {
  static override styles = [sectionStyles, bannerStyles, shareStyles, componentStyles];

  @property({ attribute: false }) store = new SettingsStore();
  @property({ attribute: false }) fields = new ComponentSettings();
  /** Opens with the "Best settings" panel in view and its heading focused. */
  @property({ type: Boolean, attribute: 'show-advice' }) showAdvice = false;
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
    new PrintedWhileShown(this, () => ({
      report: componentReportText(this.store, this.fields, this.view).report,
      charts: this.chartsForReport(),
    }));
  }

  /** The last answer, for the report. */
  get current(): ComponentView {
    return this.view;
  }

  protected override firstUpdated(changed: PropertyValues<this>): void {
    super.firstUpdated(changed);
    if (this.showAdvice) this.revealAdvice();
  }

  /** Scrolls the "Best settings" panel into view and focuses its heading. */
  private revealAdvice(): void {
    const panel = this.renderRoot.querySelector('lcr-advice-panel');
    void panel?.updateComplete.then(() => {
      panel.scrollIntoView({ block: 'start' });
      panel.renderRoot.querySelector<HTMLElement>('#advice-heading')?.focus();
    });
  }

  protected override render() {
    return html`<div class="column">
        ${renderPart(this)} ${this.renderSettings()}
        <lcr-advice-panel
          .store=${this.store}
          .forPart=${this.fields.part}
          .choices=${this.fields.advice}
          @advice-change=${(e: CustomEvent<AdviceSummary>) =>
            (this.view = { ...this.view, advice: e.detail })}
        ></lcr-advice-panel>
      </div>
      <div class="column">
        ${renderResult(
          this.view,
          shareTools(
            this,
            () => componentReportText(this.store, this.fields, this.view),
            () => this.chartsForReport(),
          ),
          () => this.revealAdvice(),
        )}
      </div>`;
  }

  private renderSettings() {
    const c = this.store.choices;
    return html`<section aria-labelledby="component-settings-heading">
      <h2 id="component-settings-heading">Measurement settings (shared with Impedance accuracy)</h2>
      <div class="grid3">
        ${segmented(this.store, 'Model', 'device', DEVICES)}
        ${segmented(this.store, 'Source impedance', 'src_imp', SOURCES)}
        ${segmented(this.store, 'Speed', 'speed', SPEEDS)}
        ${this.settingField('test_volt', 'Test signal level', VOLT_UNITS, {
          min: 0,
          minExclusive: true,
          step: 0.01,
        })}
        ${this.settingField('temperature', 'Ambient temperature', CELSIUS_UNITS, TEMPERATURE_OPTIONS)}
        ${this.choice('DC bias', 'bias', BIASES)}
        <!-- Alone on its row: no label line to keep in step with. -->
        <lcr-checkbox
          label="1 m cable"
          .checked=${c.cable === '1m'}
          @change=${(e: CustomEvent<CheckChange>) =>
            this.store.choose('cable', e.detail.checked ? '1m' : '0m')}
        ></lcr-checkbox>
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

  settingField(
    key: NumericSetting,
    label: string,
    units: readonly string[],
    options: NumericOptions,
  ) {
    const current = this.view.status === 'ok' || this.view.status === 'out-of-range';
    const warning = current ? this.view.answer?.assessment.at_setting?.[key] : undefined;
    return numericField(
      `component_${key}`,
      label,
      this.store.text(key),
      units,
      { ...options, warning },
      (change) => this.store.edit(key, change.text, change.value, change.stepped),
    );
  }

  /** The map and the curves at the part's own point, for the printed report. */
  private chartsForReport(): HTMLElement[] {
    const a = this.view.answer;
    const point = this.store.point;
    if (!a?.defined || point === null) return [];
    return pointCharts({ ...point, imp: a.part.impedance });
  }

  /** The tab's own fields change: show it, and recalculate after the debounce or at once. */
  edited(apply: () => void, immediate: boolean): void {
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
    try {
      const raw = await component(pointArgs({ ...point, mode: 'AC' }), part, tolerance);
      const { breakdown } = raw.assessment;
      // Read strictly, as every assessment is: the report shows its steps.
      const answer = {
        ...raw,
        assessment: { ...raw.assessment, breakdown: breakdown && readBreakdown(breakdown) },
      };
      if (request !== this.request) return;
      // The banner takes the verdict (green only for guaranteed); out of range only without
      // figures.
      const advice = this.view.advice;
      this.view = {
        status: answer.result.defined ? 'ok' : 'out-of-range',
        answer,
        ...(advice ? { advice } : {}),
      };
    } catch (error) {
      if (request !== this.request) return;
      this.view = { ...this.view, status: 'error', message: failureText(error) };
    }
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-component-tab': LcrComponentTab;
  }
}
