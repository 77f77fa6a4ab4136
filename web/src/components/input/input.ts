// SPDX-License-Identifier: MIT
// A labelled text field, and the styles every control of the page shares. The other components
// build on this bundle, which therefore carries Lit for all of them.
import { LitElement, css, html, nothing, svg, unsafeCSS } from 'lit';
import { customElement, property, query, state } from 'lit/decorators.js';

export { LitElement, css, html, nothing, svg, unsafeCSS, customElement, property, query, state };
export type {
  PropertyValues,
  ReactiveController,
  ReactiveControllerHost,
  TemplateResult,
} from 'lit';

/** Focus ring, label and message styles shared by all controls. */
export const controlStyles = css`
  :host {
    display: block;
    font: inherit;
    color: var(--text);
  }
  .label {
    display: block;
    font-size: 0.8125rem;
    font-weight: 600;
    color: var(--text);
    margin-bottom: 4px;
  }
  :focus-visible {
    outline: 3px solid var(--focus);
    outline-offset: 2px;
  }
  .message {
    min-height: 1.1em;
    margin-top: 3px;
    font-size: 0.75rem;
    line-height: 1.1;
    color: var(--muted);
  }
  .message.error {
    color: var(--error);
    font-weight: 600;
  }
  .message.warning {
    color: var(--warn-text);
    font-weight: 600;
  }
`;

/** Sends `change` from a control with its new state, across shadow roots to the page. */
export function emitChange<T>(control: HTMLElement, detail: T, type = 'change'): void {
  control.dispatchEvent(new CustomEvent<T>(type, { detail, bubbles: true, composed: true }));
}

let nextId = 0;
/** A document-unique id for wiring labels and descriptions inside a shadow root. */
export function uniqueId(prefix: string): string {
  nextId += 1;
  return `${prefix}-${nextId}`;
}

/** A text field with its label, an optional unit after the text and a message line below. */
@customElement('lcr-input')
export class LcrInput extends LitElement {
  static override styles = [
    controlStyles,
    css`
      .box {
        display: flex;
        align-items: center;
        border: 1px solid var(--border);
        border-radius: 6px;
        background: var(--field);
      }
      .box:focus-within {
        outline: 3px solid var(--focus);
        outline-offset: 1px;
      }
      .box.invalid {
        border-color: var(--error);
        box-shadow: inset 0 0 0 1px var(--error);
      }
      .box.warned {
        border-color: var(--warn-border);
        box-shadow: inset 0 0 0 1px var(--warn-border);
      }
      input {
        flex: 1;
        min-width: 0;
        border: none;
        background: transparent;
        color: var(--text);
        font: inherit;
        font-variant-numeric: tabular-nums;
        padding: 6px 8px;
      }
      input:focus {
        outline: none;
      }
      .unit {
        padding: 0 8px 0 2px;
        color: var(--muted);
        white-space: nowrap;
      }
    `,
  ];

  /** The visible label, also the field's accessible name. */
  @property() label = '';
  /** The text in the field. */
  @property() value = '';
  /** A unit shown after the text, such as "Hz". */
  @property() unit = '';
  /** A short help text shown below the field while it is valid. */
  @property() hint = '';
  /** Why the text is not accepted; empty while it is valid. */
  @property() error = '';
  /**
   * Why a valid value is outside what the instrument states (from the service), shown at the
   * field while there is no error; empty while the value is within.
   */
  @property() warning = '';

  protected readonly inputId = uniqueId('field');
  protected readonly messageId = uniqueId('message');
  @query('input') protected inputElement!: HTMLInputElement;

  override focus(options?: FocusOptions): void {
    this.inputElement?.focus(options);
  }

  protected override render() {
    const message = this.error || this.warning || this.hint;
    const state = this.error ? 'invalid' : this.warning ? 'warned' : '';
    return html`
      <label class="label" for=${this.inputId}>${this.label}</label>
      <div class="box ${state}">
        <input
          id=${this.inputId}
          .value=${this.value}
          spellcheck="false"
          autocomplete="off"
          aria-invalid=${this.error ? 'true' : 'false'}
          aria-describedby=${this.messageId}
          @input=${this.onInput}
          @keydown=${this.onKeyDown}
          @wheel=${this.onWheel}
        />
        ${this.unit ? html`<span class="unit" aria-hidden="true">${this.unit}</span>` : nothing}
      </div>
      <div
        id=${this.messageId}
        class="message ${this.error ? 'error' : this.warning ? 'warning' : ''}"
        aria-live="polite"
      >
        ${message}
      </div>
    `;
  }

  protected onInput(event: Event): void {
    if (event.target instanceof HTMLInputElement) this.value = event.target.value;
  }

  protected onKeyDown(_event: KeyboardEvent): void {}

  protected onWheel(_event: WheelEvent): void {}
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-input': LcrInput;
  }
}
