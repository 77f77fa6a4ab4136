// SPDX-License-Identifier: MIT
// What the "Best settings" panel asks for, kept with the component tab's fields so that it
// survives switching tabs.
import type { AdviceTarget, AdviceTargetKind, FrequencyChoice, Pin } from '../advice';
import { SOURCES, SPEEDS, labelOf } from '../choices';
import type { Choice } from '../components/dropdown/dropdown';
import type { SettingsStore } from '../settings';

export type FrequencyKind = FrequencyChoice['kind'];

export const TARGETS: readonly Choice<AdviceTargetKind>[] = [
  { value: 'resolvable', label: 'ESR resolvable' },
  { value: 'accuracy', label: '|Z| accuracy at most' },
  { value: 'ratio', label: 'Tolerance : accuracy at least' },
  { value: 'uncertainty', label: 'Uncertainty U at most' },
];
export const FREQUENCIES: readonly Choice<FrequencyKind>[] = [
  { value: 'fixed', label: 'The settings’ frequency' },
  { value: 'preset', label: 'The part’s usual test condition' },
  { value: 'band', label: 'Any in a band' },
];
/** The settings a search can keep, and how the box names each: by what it keeps. */
export const PINS: ReadonlyArray<readonly [Pin, (s: SettingsStore) => string]> = [
  ['src_imp', (s) => labelOf(SOURCES, s.choices.src_imp)],
  ['speed', (s) => labelOf(SPEEDS, s.choices.speed)],
  ['test_volt', (s) => `${s.text('test_volt')} V`],
];

/** A field's text and the number it stands for (null while invalid). */
export interface Typed {
  text: string;
  value: number | null;
}

export class AdviceChoices {
  target: AdviceTargetKind = 'resolvable';
  /** The accuracy and U targets' percent. */
  percent: Typed = { text: '0.1', value: 0.1 };
  tolerance: Typed = { text: '1', value: 1 };
  ratio: Typed = { text: '4', value: 4 };
  frequency: FrequencyKind = 'fixed';
  from: Typed = { text: '1 kHz', value: 1e3 };
  to: Typed = { text: '1 MHz', value: 1e6 };
  /** The settings kept as they are. */
  pins: Pin[] = [];

  /** The target as `advise` takes it, or null while a field of it is invalid. */
  get targetArgument(): AdviceTarget | null {
    switch (this.target) {
      case 'resolvable':
        return { kind: 'resolvable', quantity: 'ESR' };
      case 'accuracy':
      case 'uncertainty':
        return this.percent.value === null
          ? null
          : { kind: this.target, percent: this.percent.value };
      case 'ratio':
        return this.tolerance.value === null || this.ratio.value === null
          ? null
          : { kind: 'ratio', tolerance: this.tolerance.value, ratio: this.ratio.value };
    }
  }

  /** Where the frequency may lie, or null while a band's end is invalid. */
  get frequencyArgument(): FrequencyChoice | null {
    switch (this.frequency) {
      case 'fixed':
        return { kind: 'fixed' };
      case 'preset':
        return { kind: 'preset', preset: 'auto' };
      case 'band':
        return this.from.value === null || this.to.value === null
          ? null
          : { kind: 'band', from: this.from.value, to: this.to.value };
    }
  }

  /** Keeps a setting as it is, or frees it. */
  pin(name: Pin, kept: boolean): void {
    this.pins = kept ? [...new Set([...this.pins, name])] : this.pins.filter((p) => p !== name);
  }
}
