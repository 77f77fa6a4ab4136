// SPDX-License-Identifier: MIT
import { LcrInput, customElement, emitChange, property } from '../input/input';
import { formatEngineering, readField, stepLog125 } from '../../lib/arb_and_log';

/** Sent on every edit: the number the text stands for, or null with the reason it is refused. */
export interface NumericChange {
  /** The text as typed or stepped to. */
  text: string;
  value: number | null;
  /** True for a step by key or wheel, which wants no debounce. */
  stepped: boolean;
}

/**
 * A field for one quantity in engineering notation ("10k", "4.7 µ", "1 MHz", "2.2meg"). Invalid
 * text is marked at the field with its reason; ArrowUp/ArrowDown and the wheel step the value on
 * the 1-2-5 grid, or linearly by `step`.
 */
@customElement('lcr-numeric-input')
export class LcrNumericInput extends LcrInput {
  /** Unit spellings accepted after the number; the first is the one shown. */
  @property({ type: Array }) units: string[] = [];
  /** Whether SI prefixes are accepted. */
  @property({ type: Boolean }) prefixes = true;
  /** The smallest accepted value. */
  @property({ type: Number }) min: number | undefined = undefined;
  /** Whether `min` itself is refused. */
  @property({ type: Boolean, attribute: 'min-exclusive' }) minExclusive = false;
  /** The reason shown below `min`, where "Must be at least …" would not say why. */
  @property() minReason: string | undefined = undefined;
  /** What the field holds ("capacitance"): a text in another unit is refused as not that. */
  @property() quantity: string | undefined = undefined;
  /** The largest accepted value. */
  @property({ type: Number }) max: number | undefined = undefined;
  /** How the arrows step: on the 1-2-5 grid, or by `step`. */
  @property() stepping: 'log' | 'linear' = 'log';
  /** The linear step, and the first step away from zero on the grid. */
  @property({ type: Number }) step = 1;
  /** Whether the unit is left out after the text, where a control beside it shows the unit. */
  @property({ type: Boolean, attribute: 'hide-unit' }) hideUnit = false;
  /** An empty text is no error (its number is null): for fields that may be left out. */
  @property({ type: Boolean }) optional = false;

  /** The number the text stands for, or null while it is invalid. */
  get number(): number | null {
    const checked = this.check(this.value);
    return typeof checked === 'number' ? checked : null;
  }

  protected override willUpdate(changed: Map<PropertyKey, unknown>): void {
    if (changed.has('value') || changed.has('units') || changed.has('min') || changed.has('max')) {
      const checked = this.check(this.value);
      const omitted = this.optional && this.value.trim() === '';
      this.error = typeof checked === 'number' || omitted ? '' : checked;
    }
    if (changed.has('units') || changed.has('hideUnit'))
      this.unit = this.hideUnit ? '' : (this.units[0] ?? '');
  }

  /** The value, or the reason the text is refused. */
  private check(text: string): number | string {
    return readField(text, {
      units: this.units,
      prefixes: this.prefixes,
      min: this.min,
      minExclusive: this.minExclusive,
      minReason: this.minReason,
      max: this.max,
      ...(this.quantity === undefined ? {} : { quantity: this.quantity }),
    });
  }

  protected override onInput(event: Event): void {
    super.onInput(event);
    this.announce(false);
  }

  protected override onKeyDown(event: KeyboardEvent): void {
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      this.stepBy(event.key === 'ArrowUp' ? 1 : -1);
    }
  }

  protected override onWheel(event: WheelEvent): void {
    // Only a focused field takes the wheel, so scrolling past it changes nothing.
    if (this.shadowRoot?.activeElement !== this.inputElement || event.deltaY === 0) return;
    event.preventDefault();
    this.stepBy(event.deltaY < 0 ? 1 : -1);
  }

  private stepBy(direction: 1 | -1): void {
    const current = this.number;
    if (current === null) return;
    let next =
      this.stepping === 'log'
        ? stepLog125(current, direction, this.step)
        : Math.round((current + direction * this.step) / this.step) * this.step;
    if (this.max !== undefined) next = Math.min(next, this.max);
    if (this.min !== undefined && next < this.min) return;
    if (this.min !== undefined && this.minExclusive && next <= this.min) return;
    // Beyond the prefixes the field keeps a text it reads back ("1e+15", not "10¹⁵").
    const beyond = next !== 0 && (Math.abs(next) >= 1e15 || Math.abs(next) < 1e-15);
    this.value =
      this.prefixes && !beyond
        ? formatEngineering(next, { separator: '', digits: 6 })
        : String(next);
    this.announce(true);
  }

  private announce(stepped: boolean): void {
    emitChange<NumericChange>(
      this,
      { text: this.value, value: this.number, stepped },
      'value-change',
    );
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-numeric-input': LcrNumericInput;
  }
  interface HTMLElementEventMap {
    'value-change': CustomEvent<NumericChange>;
  }
}
