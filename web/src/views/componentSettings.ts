// SPDX-License-Identifier: MIT
// The component tab's own fields, which the page holds (and keeps) from its start.
import type { ComponentPart, ComponentTolerance } from '../bridge';
import { AdviceChoices } from './adviceChoices';

export type ComponentKind = 'cap' | 'ind';
export type Circuit = 'auto' | 'series' | 'parallel';
export type LossKind = 'none' | 'd' | 'q' | 'phase';

/** What the tab's own fields hold; kept by the page so it survives switching tabs. */
export class ComponentSettings {
  kind: ComponentKind = 'cap';
  valueText = '100 nF';
  /** In farads or henries; null while the text is invalid. */
  value: number | null = 100e-9;
  circuit: Circuit = 'auto';
  loss: LossKind = 'none';
  lossText = '';
  lossValue: number | null = null;
  /** Percent; empty text: no tolerance. */
  toleranceText = '';
  tolerance: number | null = null;
  /** A reading to judge, in farads or henries; empty text: none. */
  readingText = '';
  reading: number | null = null;
  /** What the "Best settings" panel asks for (not kept across starts). */
  readonly advice = new AdviceChoices();
  /** Told of every edit of these fields (the page keeps them). */
  changed: () => void = () => {};

  /** The part as `component` takes it, or null while a field is invalid. */
  get part(): ComponentPart | null {
    if (this.value === null) return null;
    const part: ComponentPart = {
      value: this.value,
      unit: this.kind === 'cap' ? 'F' : 'H',
      circuit: this.circuit,
    };
    if (this.loss === 'none') return part;
    if (this.lossValue === null) return null;
    return { ...part, [this.loss]: this.lossValue };
  }

  /** The tolerance, null without one; undefined while its fields are invalid. */
  get judged(): ComponentTolerance | null | undefined {
    if (this.toleranceText.trim() === '') return null;
    if (this.tolerance === null) return undefined;
    if (this.readingText.trim() !== '' && this.reading === null) return undefined;
    return {
      percent: this.tolerance,
      reading: this.readingText.trim() === '' ? null : this.reading,
    };
  }
}
