// SPDX-License-Identifier: MIT
import { LitElement, css, customElement, html, state } from '../input/input';
import { THEME_KEY, readStorage, writeStorage } from '../../persist';

const DARK_QUERY = '(prefers-color-scheme: dark)';

/**
 * A switch between the light and the dark theme. It starts from the system's preference and
 * follows it until the user chooses; the choice sets `data-theme` on the document element.
 */
@customElement('lcr-dark-mode-switch')
export class LcrDarkModeSwitch extends LitElement {
  static override styles = css`
    button {
      display: inline-flex;
      align-items: center;
      gap: 8px;
      font: inherit;
      color: var(--text);
      background: transparent;
      border: none;
      padding: 4px 6px;
      border-radius: 6px;
      cursor: pointer;
    }
    button:focus-visible {
      outline: 3px solid var(--focus);
      outline-offset: 2px;
    }
    .track {
      position: relative;
      width: 38px;
      height: 22px;
      border-radius: 11px;
      background: var(--field);
      border: 1px solid var(--border);
      box-sizing: border-box;
    }
    .thumb {
      position: absolute;
      top: 2px;
      left: 2px;
      width: 16px;
      height: 16px;
      border-radius: 50%;
      background: var(--muted);
      transition: left 0.12s;
    }
    [aria-checked='true'] .track {
      background: var(--accent);
      border-color: var(--accent);
    }
    [aria-checked='true'] .thumb {
      left: 18px;
      background: var(--on-accent);
    }
  `;

  @state() private dark = false;
  private chosen = false;
  private readonly media = globalThis.matchMedia?.(DARK_QUERY);
  private readonly onSystemChange = (event: MediaQueryListEvent) => {
    if (!this.chosen) this.apply(event.matches);
  };

  override connectedCallback(): void {
    super.connectedCallback();
    // A choice made before is kept across starts; without one the system's preference rules.
    const kept = readStorage(THEME_KEY);
    this.chosen = kept === 'dark' || kept === 'light';
    this.apply(this.chosen ? kept === 'dark' : (this.media?.matches ?? false));
    this.media?.addEventListener('change', this.onSystemChange);
  }

  override disconnectedCallback(): void {
    this.media?.removeEventListener('change', this.onSystemChange);
    super.disconnectedCallback();
  }

  protected override render() {
    return html`<button
      role="switch"
      aria-checked=${this.dark ? 'true' : 'false'}
      @click=${this.toggle}
    >
      <span class="track" aria-hidden="true"><span class="thumb"></span></span>
      <span>Dark mode</span>
    </button>`;
  }

  private toggle(): void {
    this.chosen = true;
    this.apply(!this.dark);
    writeStorage(THEME_KEY, this.dark ? 'dark' : 'light');
  }

  private apply(dark: boolean): void {
    this.dark = dark;
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-dark-mode-switch': LcrDarkModeSwitch;
  }
}
