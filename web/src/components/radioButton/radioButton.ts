// SPDX-License-Identifier: MIT
import {
  LitElement,
  emitChange,
  controlStyles,
  css,
  customElement,
  html,
  nothing,
  property,
  uniqueId,
} from '../input/input';
import type { Choice, ChoiceChange } from '../dropdown/dropdown';

/**
 * A group of radio buttons drawn as a segmented control. The arrow keys move the choice, as with
 * any radio group. Sends `change` with `detail.value`.
 */
@customElement('lcr-radio-group')
export class LcrRadioGroup extends LitElement {
  static override styles = [
    controlStyles,
    css`
      fieldset {
        border: none;
        margin: 0;
        padding: 0;
        min-width: 0;
      }
      legend {
        padding: 0;
      }
      .segments {
        display: flex;
        border: 1px solid var(--border);
        border-radius: 6px;
        overflow: hidden;
        background: var(--field);
      }
      label {
        flex: 1;
        position: relative;
        display: flex;
        align-items: center;
        justify-content: center;
        gap: 6px;
        padding: 6px 8px;
        cursor: pointer;
        white-space: nowrap;
        color: var(--text);
      }
      label + label {
        border-left: 1px solid var(--border);
      }
      input {
        position: absolute;
        opacity: 0;
        inset: 0;
        margin: 0;
        cursor: pointer;
      }
      label:has(input:checked) {
        background: var(--accent);
        color: var(--on-accent);
        font-weight: 600;
      }
      /* Two rings inside the segment, the focus colour at its edge and the surface's within, so
         that one of them stands out whether the segment is chosen (the accent, close to the
         focus colour) or not. */
      label:has(input:focus-visible) {
        box-shadow:
          inset 0 0 0 3px var(--focus),
          inset 0 0 0 5px var(--surface);
        z-index: 1;
      }
      img {
        width: 20px;
        height: 20px;
      }
      /* Filling a narrow grid cell (three controls side by side), the control keeps every
         segment's words: smaller type, less padding, no pictures; in rem, as the words grow
         with the window's type. Only where the cell sets the width: a contained control has
         no width of its own. */
      :host([fill]) {
        container-type: inline-size;
      }
      @container (max-width: 14.7rem) {
        label {
          padding: 6px 3px;
          gap: 3px;
          font-size: 0.8125rem;
        }
        img {
          display: none;
        }
      }
    `,
  ];

  /** Whether the control fills a cell whose width the layout sets, and may shrink within it. */
  @property({ type: Boolean, reflect: true }) fill = false;
  /** The group's label, shown as its legend. */
  @property() label = '';
  /** The choices, in the order shown. */
  @property({ type: Array }) options: readonly Choice[] = [];
  /** The value of the chosen option. */
  @property() value = '';

  private readonly name = uniqueId('radio');

  protected override render() {
    return html`<fieldset>
      <legend class="label">${this.label}</legend>
      <div class="segments">
        ${this.options.map(
          (o) =>
            html`<label>
              <input
                type="radio"
                name=${this.name}
                value=${o.value}
                .checked=${o.value === this.value}
                @change=${this.onChange}
              />
              ${o.image ? html`<img src=${o.image} alt="" />` : nothing}
              <span>${o.label}</span>
            </label>`,
        )}
      </div>
    </fieldset>`;
  }

  private onChange(event: Event): void {
    event.stopPropagation();
    if (!(event.target instanceof HTMLInputElement)) return;
    this.value = event.target.value;
    emitChange<ChoiceChange>(this, { value: this.value });
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-radio-group': LcrRadioGroup;
  }
}
