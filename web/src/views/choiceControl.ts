// SPDX-License-Identifier: MIT
// A choice setting as a segmented control bound to the store: the one kind of control for the
// model, source, mode and speed on every tab.
import '../components/radioButton/radioButton';

import { type Choice, type ChoiceChange, chosen } from '../components/dropdown/dropdown';
import { html } from '../components/input/input';
import type { ChoiceSetting, Choices, SettingsStore } from '../settings';

export function segmented<K extends ChoiceSetting>(
  store: SettingsStore,
  label: string,
  key: K,
  options: readonly Choice<Choices[K]>[],
) {
  return html`<lcr-radio-group
    fill
    label=${label}
    .options=${options}
    .value=${store.choices[key]}
    @change=${(e: CustomEvent<ChoiceChange>) => {
      const typed = chosen(options, e.detail.value);
      if (typed !== undefined) store.choose(key, typed);
    }}
  ></lcr-radio-group>`;
}
