// SPDX-License-Identifier: MIT
import { LitElement, emitChange, css, customElement, html, property } from '../input/input';

/** One tab: its panel is the child element whose `slot` attribute is `id`. */
export interface TabInfo {
  id: string;
  label: string;
}

/** The detail of `tab-change`: the id of the newly selected tab. */
export interface TabChange {
  id: string;
}

/**
 * A tab list over slotted panels, with the keyboard model of the ARIA tabs pattern: one tab stop,
 * ArrowLeft/ArrowRight/Home/End move between tabs and select. Sends `tab-change` with `detail.id`.
 */
@customElement('lcr-tabs')
export class LcrTabs extends LitElement {
  static override styles = css`
    :host {
      display: flex;
      flex-direction: column;
      min-height: 0;
    }
    [role='tablist'] {
      display: flex;
      gap: 4px;
      border-bottom: 1px solid var(--border);
      padding: 0 16px;
    }
    [role='tab'] {
      font: inherit;
      font-weight: 600;
      color: var(--muted);
      background: transparent;
      border: none;
      border-bottom: 3px solid transparent;
      padding: 8px 14px 7px;
      cursor: pointer;
    }
    [role='tab'][aria-selected='true'] {
      color: var(--text);
      border-bottom-color: var(--accent);
    }
    [role='tab']:focus-visible {
      outline: 3px solid var(--focus);
      outline-offset: -3px;
      border-radius: 6px 6px 0 0;
    }
    [role='tabpanel'] {
      flex: 1;
      min-height: 0;
    }
    [role='tabpanel']:focus-visible {
      outline: 3px solid var(--focus);
      outline-offset: -3px;
    }
  `;

  /** The tabs, in the order shown. */
  @property({ type: Array }) tabs: TabInfo[] = [];
  /** The id of the selected tab. */
  @property() selected = '';

  protected override render() {
    return html`
      <div role="tablist" @keydown=${this.onKeyDown}>
        ${this.tabs.map(
          (t) =>
            html`<button
              role="tab"
              id="tab-${t.id}"
              aria-selected=${t.id === this.selected ? 'true' : 'false'}
              aria-controls="panel"
              tabindex=${t.id === this.selected ? 0 : -1}
              @click=${() => this.select(t.id)}
            >
              ${t.label}
            </button>`,
        )}
      </div>
      <div role="tabpanel" id="panel" aria-labelledby="tab-${this.selected}">
        <slot name=${this.selected}></slot>
      </div>
    `;
  }

  private onKeyDown(event: KeyboardEvent): void {
    const index = this.tabs.findIndex((t) => t.id === this.selected);
    const last = this.tabs.length - 1;
    const target = { ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: last }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    const next = this.tabs[(target + this.tabs.length) % this.tabs.length]!;
    this.select(next.id);
    void this.updateComplete.then(() =>
      this.renderRoot.querySelector<HTMLElement>(`#tab-${next.id}`)?.focus(),
    );
  }

  private select(id: string): void {
    if (id === this.selected) return;
    this.selected = id;
    emitChange<TabChange>(this, { id }, 'tab-change');
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-tabs': LcrTabs;
  }
  interface HTMLElementEventMap {
    'tab-change': CustomEvent<TabChange>;
  }
}
