// SPDX-License-Identifier: MIT
import {
  LitElement,
  emitChange,
  controlStyles,
  css,
  customElement,
  html,
  property,
  uniqueId,
} from '../input/input';

/** One choice of a dropdown or a radio group; `T` is the set of values the caller accepts. */
export interface Choice<T extends string = string> {
  value: T;
  label: string;
  /** An image shown beside the label (radio groups only). */
  image?: string;
}

/** The detail of `change` from a dropdown or a radio group: the chosen option's value. */
export interface ChoiceChange {
  value: string;
}

/**
 * The typed value of the option a `change` names, found among the caller's own choices, so a
 * value the caller does not know never gets through.
 */
export function chosen<T extends string>(
  options: readonly Choice<T>[],
  value: string,
): T | undefined {
  return options.find((o) => o.value === value)?.value;
}

/** A labelled single choice from a list. Sends `change` with `detail.value`. */
@customElement('lcr-dropdown')
export class LcrDropdown extends LitElement {
  static override styles = [
    controlStyles,
    css`
      select {
        width: 100%;
        font: inherit;
        color: var(--text);
        background: var(--field);
        border: 1px solid var(--border);
        border-radius: 6px;
        padding: 6px 8px;
      }
      select:focus-visible {
        outline: 3px solid var(--focus);
        outline-offset: 1px;
      }
    `,
  ];

  /** The visible label, also the accessible name. */
  @property() label = '';
  /** The choices, in the order shown. */
  @property({ type: Array }) options: readonly Choice[] = [];
  /** The value of the chosen option. */
  @property() value = '';

  private readonly selectId = uniqueId('select');

  protected override render() {
    return html`
      <label class="label" for=${this.selectId}>${this.label}</label>
      <select id=${this.selectId} @change=${this.onChange}>
        ${this.options.map(
          (o) =>
            html`<option value=${o.value} ?selected=${o.value === this.value}>${o.label}</option>`,
        )}
      </select>
    `;
  }

  private onChange(event: Event): void {
    event.stopPropagation();
    if (!(event.target instanceof HTMLSelectElement)) return;
    this.value = event.target.value;
    emitChange<ChoiceChange>(this, { value: this.value });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-dropdown': LcrDropdown;
  }
}
