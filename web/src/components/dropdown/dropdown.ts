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

/** One choice of a dropdown or a radio group. */
export interface Choice {
  value: string;
  label: string;
  /** An image shown beside the label (radio groups only). */
  image?: string;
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
  @property({ type: Array }) options: Choice[] = [];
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
    this.value = (event.target as HTMLSelectElement).value;
    emitChange(this, { value: this.value });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-dropdown': LcrDropdown;
  }
}
