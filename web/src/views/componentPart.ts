// SPDX-License-Identifier: MIT
// The component tab's part: its kind, value, frequency, equivalent circuit, loss, tolerance and
// reading to judge.
import '../components/dropdown/dropdown';
import '../components/numericInput/numericInput';
import '../components/radioButton/radioButton';

import capacitorImage from '../assets/images/capacitor.png';
import inductorImage from '../assets/images/inductor.png';
import { HERTZ_UNITS, PART_UNITS } from '../choices';
import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import { html } from '../components/input/input';
import type { NumericChange } from '../components/numericInput/numericInput';
import { readField } from '../lib/arb_and_log';
import type { NumericSetting } from '../settings';
import {
  type Circuit,
  type ComponentKind,
  type ComponentSettings,
  type LossKind,
} from './componentSettings';
import { type NumericOptions, numericField } from './numericField';

/** What the part's fields need of the tab. */
export interface PartHost {
  fields: ComponentSettings;
  /** Applies an edit of the tab's own fields and recalculates, at once or after the pause. */
  edited(apply: () => void, immediate: boolean): void;
  /** A field of a shared numeric setting. */
  settingField(
    key: NumericSetting,
    label: string,
    units: readonly string[],
    options: NumericOptions,
  ): unknown;
}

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

export function renderPart(host: PartHost) {
  const s = host.fields;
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
          if (kind !== undefined) host.edited(() => chooseKind(s, kind), true);
        }}
      ></lcr-radio-group>
      ${numericField(
        'value',
        cap ? 'Capacitance' : 'Inductance',
        s.valueText,
        [part.unit],
        { min: 0, minExclusive: true, quantity: part.quantity },
        (c: NumericChange) =>
          host.edited(() => {
            s.valueText = c.text;
            s.value = c.value;
          }, c.stepped),
      )}
      ${host.settingField('freq', 'Frequency', HERTZ_UNITS, { min: 0, minExclusive: true })}
      <lcr-radio-group
        class="wide"
        label="Equivalent circuit"
        .options=${CIRCUITS}
        .value=${s.circuit}
        @change=${(e: CustomEvent<ChoiceChange>) => {
          const circuit = chosen(CIRCUITS, e.detail.value);
          if (circuit !== undefined) host.edited(() => (s.circuit = circuit), true);
        }}
      ></lcr-radio-group>
      <lcr-dropdown
        label="Measured loss"
        .options=${LOSSES}
        .value=${s.loss}
        @change=${(e: CustomEvent<ChoiceChange>) => {
          const loss = chosen(LOSSES, e.detail.value);
          if (loss !== undefined) host.edited(() => chooseLoss(s, loss), true);
        }}
      ></lcr-dropdown>
      ${s.loss === 'none' ? html`<div></div>` : lossField(host)}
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
          host.edited(() => {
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
          host.edited(() => {
            s.readingText = e.detail.text;
            s.reading = e.detail.value;
          }, e.detail.stepped)}
      ></lcr-numeric-input>
    </div>
    <p class="note">
      Values take engineering notation with the unit: "10n", "10 nF", "4.7 µH". Leave the tolerance
      empty to skip it, the reading empty to see only the acceptance limits.
    </p>
  </section>`;
}

function lossField(host: PartHost) {
  const s = host.fields;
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
      host.edited(() => {
        s.lossText = e.detail.text;
        s.lossValue = e.detail.value;
      }, e.detail.stepped)}
  ></lcr-numeric-input>`;
}

/** Another kind of part: a value and reading written in the old kind's unit follow it. */
function chooseKind(s: ComponentSettings, kind: ComponentKind): void {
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

function chooseLoss(s: ComponentSettings, loss: LossKind): void {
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
