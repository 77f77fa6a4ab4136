// SPDX-License-Identifier: MIT
// One numeric field bound to a setting: the text it shows, the change it reports.
import { html } from '../components/input/input';
import { ABSOLUTE_ZERO, BELOW_ABSOLUTE_ZERO } from '../choices';
import type { NumericChange } from '../components/numericInput/numericInput';

export interface NumericOptions {
  min?: number;
  minExclusive?: boolean;
  minReason?: string;
  quantity?: string;
  prefixes?: boolean;
  stepping?: 'log' | 'linear';
  step?: number;
  hideUnit?: boolean;
  /** The service's reason why the value is outside what the instrument states. */
  warning?: string | undefined;
}

export function numericField(
  field: string,
  label: string,
  text: string,
  units: readonly string[],
  options: NumericOptions,
  onChange: (change: NumericChange) => void,
) {
  return html`<lcr-numeric-input
    data-field=${field}
    label=${label}
    .value=${text}
    .units=${units}
    .prefixes=${options.prefixes ?? true}
    .min=${options.min}
    .minExclusive=${options.minExclusive ?? false}
    .minReason=${options.minReason}
    .quantity=${options.quantity}
    .stepping=${options.stepping ?? 'log'}
    .step=${options.step ?? 1}
    .hideUnit=${options.hideUnit ?? false}
    .warning=${options.warning ?? ''}
    @value-change=${(e: CustomEvent<NumericChange>) => onChange(e.detail)}
  ></lcr-numeric-input>`;
}

/** The ambient temperature: steps of a degree, and nothing below absolute zero. */
export const TEMPERATURE_OPTIONS: NumericOptions = {
  prefixes: false,
  stepping: 'linear',
  min: ABSOLUTE_ZERO,
  minReason: BELOW_ABSOLUTE_ZERO,
};
