// SPDX-License-Identifier: MIT
// "Best settings": the advisor's proposals for the component tab's part in one `advise` call,
// the fastest first, each to apply to the shared settings or to see on the accuracy map.
import '../components/checkbox/checkbox';
import '../components/dropdown/dropdown';
import '../components/numericInput/numericInput';

import { type Proposal, advise } from '../advice';
import { BridgeError, type ComponentPart } from '../bridge';
import type { CheckChange } from '../components/checkbox/checkbox';
import { type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import {
  LitElement,
  type PropertyValues,
  customElement,
  emitChange,
  html,
  nothing,
  property,
  state,
} from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import { failureText } from '../compose';
import { SettingsController, SettingsStore } from '../settings';
import { type AdviceField, fieldOf, proposalTitle, refusalText, targetText } from './adviceFormat';
import { AdviceChoices, FREQUENCIES, PINS, TARGETS, type Typed } from './adviceChoices';
import { type AdviceView, renderAnswer } from './adviceList';
import { adviceStyles } from './adviceStyles';
import type { AdviceSummary, ShowMap } from './componentView';
import { settingValue } from './mapPreview';
import { sectionStyles } from './styles';

@customElement('lcr-advice-panel')
export class LcrAdvicePanel extends LitElement {
  static override styles = [sectionStyles, adviceStyles];

  /** The shared settings: the search keeps model, cable, bias and temperature from them. */
  @property({ attribute: false }) store = new SettingsStore();
  /** The part, or null while its fields are invalid. */
  @property({ attribute: false }) forPart: ComponentPart | null = null;
  /** What the panel asks for; the component tab keeps it. */
  @property({ attribute: false }) choices = new AdviceChoices();
  @state() private view: AdviceView = { status: 'pending' };
  /** Every proposal listed; a new answer lists the first few again. */
  @state() private all = false;
  private request = 0;
  private partKey = '';
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => this.schedule(true),
    );
  }

  protected override willUpdate(changed: PropertyValues<this>): void {
    const key = JSON.stringify(this.forPart);
    if (changed.has('forPart') && key !== this.partKey) {
      this.partKey = key;
      this.schedule(true);
    }
  }

  protected override render() {
    const c = this.choices;
    return html`<section aria-labelledby="advice-heading" id="advice">
      <h2 id="advice-heading" tabindex="-1">Best settings</h2>
      <div class="grid">
        <lcr-dropdown
          label="Target"
          .options=${TARGETS}
          .value=${c.target}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const kind = chosen(TARGETS, e.detail.value);
            if (kind !== undefined) this.edited(() => (c.target = kind), true);
          }}
        ></lcr-dropdown>
        ${this.targetFields()} ${this.fieldError('target')}
        <lcr-dropdown
          label="Frequencies searched"
          .options=${FREQUENCIES}
          .value=${c.frequency}
          @change=${(e: CustomEvent<ChoiceChange>) => {
            const kind = chosen(FREQUENCIES, e.detail.value);
            if (kind !== undefined) this.edited(() => (c.frequency = kind), true);
          }}
        ></lcr-dropdown>
        <div class="pins" role="group" aria-labelledby="advice-pins">
          <span class="label-spacer" id="advice-pins">Keep as set</span>
          ${PINS.map(
            ([pin, label]) =>
              html`<lcr-checkbox
                label=${label(this.store)}
                .checked=${c.pins.includes(pin)}
                @change=${(e: CustomEvent<CheckChange>) =>
                  this.edited(() => c.pin(pin, e.detail.checked), true)}
              ></lcr-checkbox>`,
          )}
        </div>
        ${this.fieldError('frequency')} ${this.fieldError('pins')}
        ${
          c.frequency === 'band'
            ? html`${this.number('from', 'Band from', c.from, ['Hz'])}
              ${this.number('to', 'Band to', c.to, ['Hz'])} ${this.fieldError('band')}`
            : nothing
        }
      </div>
      ${renderAnswer(
        this.view,
        this.choices.targetArgument,
        {
          apply: (p) => this.apply(p),
          showMap: (p) => this.showMap(p),
          showAll: () => (this.all = true),
        },
        this.all,
      )}
    </section>`;
  }

  private targetFields() {
    const c = this.choices;
    switch (c.target) {
      case 'resolvable':
        return html`<p class="note aside">The ESR (and D) bounded away from zero.</p>`;
      case 'accuracy':
        return this.number('percent', 'Absolute |Z| accuracy (%)', c.percent, ['%']);
      case 'uncertainty':
        return this.number('percent', 'U of the part’s value (%)', c.percent, ['%']);
      case 'ratio':
        return html`<div class="pair">
          ${this.number('tolerance', 'Tolerance of the value ± (%)', c.tolerance, ['%'])}
          ${this.number('ratio', 'Ratio (: 1)', c.ratio, [])}
        </div>`;
    }
  }

  private number(
    key: 'percent' | 'tolerance' | 'ratio' | 'from' | 'to',
    label: string,
    typed: Typed,
    units: readonly string[],
  ) {
    return html`<lcr-numeric-input
      data-field=${`advice_${key}`}
      label=${label}
      .value=${typed.text}
      .units=${units}
      .prefixes=${key === 'from' || key === 'to'}
      .min=${0}
      .minExclusive=${true}
      @value-change=${(e: CustomEvent<NumericChange>) =>
        this.edited(() => (this.choices[key] = { text: e.detail.text, value: e.detail.value }))}
    ></lcr-numeric-input>`;
  }

  /** The service's refusal, at the field it is about. */
  private fieldError(field: AdviceField) {
    const v = this.view;
    if (v.status !== 'refused' || v.field !== field) return nothing;
    return html`<p class="field-error wide" role="alert" data-error-for=${field}>${v.message}</p>`;
  }

  /** Takes a proposal's source, speed, level and frequency into the shared settings. */
  private apply(p: Proposal): void {
    const s = p.settings;
    this.store.chooseAll({ src_imp: s.src_imp, speed: s.speed });
    this.store.assign({ test_volt: settingValue(s.test_volt), freq: settingValue(s.freq) });
  }

  private showMap(p: Proposal): void {
    const s = p.settings;
    emitChange<ShowMap>(
      this,
      { imp: s.imp, freq: s.freq, settings: s, label: proposalTitle(p) },
      'show-map',
    );
  }

  /** A field of the panel changed: show it, and search again after the debounce or at once. */
  private edited(apply: () => void, immediate = false): void {
    apply();
    this.requestUpdate();
    this.schedule(immediate);
  }

  private schedule(immediate: boolean): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.search(), immediate ? 0 : this.store.debounceMs);
  }

  private async search(): Promise<void> {
    const request = ++this.request;
    const c = this.choices;
    const point = this.store.point;
    const target = c.targetArgument;
    const frequency = c.frequencyArgument;
    const last = 'answer' in this.view ? this.view.answer : undefined;
    const invalid = (why: string) => {
      this.view = { status: 'invalid', why, ...(last ? { answer: last } : {}) };
    };
    if (this.forPart === null || point === null) return invalid('Complete the part and settings.');
    if (target === null || frequency === null) return invalid('Complete the fields above.');
    const lossless = this.forPart.d == null && this.forPart.q == null && this.forPart.phase == null;
    if (target.kind === 'resolvable' && lossless) {
      this.view = {
        status: 'refused',
        field: 'target',
        message:
          'An ideal part has no ESR to resolve: give its D, Q or θ, or choose another target.',
      };
      return;
    }
    this.view = { status: 'pending', ...(last ? { answer: last } : {}) };
    try {
      const answer = await advise(point, this.forPart, target, frequency, c.pins);
      if (request !== this.request) return;
      this.view = { status: 'ok', answer };
      this.all = false;
      emitChange<AdviceSummary>(
        this,
        {
          kind: target.kind,
          target: targetText(target),
          proposals: answer.proposals.map(proposalTitle),
          limit: answer.limit,
        },
        'advice-change',
      );
    } catch (error) {
      if (request !== this.request) return;
      this.view =
        error instanceof BridgeError && error.kind === 'arguments'
          ? {
              status: 'refused',
              field: fieldOf(error.message),
              message: refusalText(error.message),
            }
          : { status: 'error', message: failureText(error) };
    }
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-advice-panel': LcrAdvicePanel;
  }
}
