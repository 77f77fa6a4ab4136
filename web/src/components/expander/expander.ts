// SPDX-License-Identifier: MIT
import { LitElement, css, customElement, html, property, uniqueId } from '../input/input';

/** A section whose content shows or hides under its heading button. */
@customElement('lcr-expander')
export class LcrExpander extends LitElement {
  static override styles = css`
    :host {
      display: block;
    }
    button {
      display: flex;
      align-items: center;
      gap: 6px;
      width: 100%;
      font: inherit;
      font-weight: 600;
      color: var(--text);
      background: transparent;
      border: none;
      padding: 4px 0;
      cursor: pointer;
      text-align: left;
    }
    button:focus-visible {
      outline: 3px solid var(--focus);
      outline-offset: 2px;
      border-radius: 4px;
    }
    .chevron {
      display: inline-block;
      transition: transform 0.12s;
    }
    [aria-expanded='true'] .chevron {
      transform: rotate(90deg);
    }
    .content {
      padding: 4px 0 0 20px;
      color: var(--muted);
      font-size: 0.8125rem;
    }
  `;

  /** The heading that opens and closes the section. */
  @property() heading = '';
  /** Whether the content shows. */
  @property({ type: Boolean, reflect: true }) expanded = false;

  private readonly contentId = uniqueId('expander');

  protected override render() {
    return html`
      <button
        aria-expanded=${this.expanded ? 'true' : 'false'}
        aria-controls=${this.contentId}
        @click=${this.toggle}
      >
        <span class="chevron" aria-hidden="true">▸</span>${this.heading}
      </button>
      <div id=${this.contentId} class="content" ?hidden=${!this.expanded}><slot></slot></div>
    `;
  }

  private toggle(): void {
    this.expanded = !this.expanded;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-expander': LcrExpander;
  }
}
