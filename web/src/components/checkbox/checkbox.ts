// SPDX-License-Identifier: MIT
import {
  LitElement,
  emitChange,
  controlStyles,
  css,
  customElement,
  html,
  property,
} from '../input/input';

/** The detail of `change` from a checkbox. */
export interface CheckChange {
  checked: boolean;
}

/** A labelled checkbox. Sends `change` with `detail.checked`. */
@customElement('lcr-checkbox')
export class LcrCheckbox extends LitElement {
  static override styles = [
    controlStyles,
    css`
      label {
        display: inline-flex;
        align-items: center;
        gap: 8px;
        cursor: pointer;
        padding: 4px 0;
      }
      input {
        width: 18px;
        height: 18px;
        margin: 0;
        accent-color: var(--accent);
      }
    `,
  ];

  /** The visible label, also the accessible name. */
  @property() label = '';
  /** Whether the box is ticked. */
  @property({ type: Boolean }) checked = false;

  protected override render() {
    return html`<label>
      <input type="checkbox" .checked=${this.checked} @change=${this.onChange} />
      <span>${this.label}</span>
    </label>`;
  }

  private onChange(event: Event): void {
    event.stopPropagation();
    if (!(event.target instanceof HTMLInputElement)) return;
    this.checked = event.target.checked;
    emitChange<CheckChange>(this, { checked: this.checked });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-checkbox': LcrCheckbox;
  }
}
