// SPDX-License-Identifier: MIT
// The calculator page: the settings of one measurement point, its accuracy, and the conversion
// between component values and impedance. The panels share one settings store; every valid
// change recalculates after a short pause.
import './components/darkModeSwitch/darkModeSwitch';
import './components/tabs/tabs';
import './views/accuracyPanel';
import './views/breakdownPanel';
import './views/budgetPanel';
import './views/settingsPanel';

import capacitorImage from './assets/images/capacitor.png';
import inductorImage from './assets/images/inductor.png';
import logoImage from './assets/images/logo.png';
import pelkarImage from './assets/images/pelkar.png';
import quorinImage from './assets/images/quorin.png';
import warningImage from './assets/images/warning.png';
import { LitElement, customElement, html, nothing, state } from './components/input/input';
import type { TabChange } from './components/tabs/tabs';
import { coreWorker, hideToken, pageHome } from './bridge';
import { type LinkRead, applyLink, readFragment } from './link';
import { CORE_FAILED } from './core/core';
import { MeasuredStore } from './measured';
import { keepSettings, resetKept } from './persist';
import type { AssessmentChange } from './views/accuracyPanel';
import { appStyles } from './views/appStyles';
import { SettingsController, SettingsStore } from './settings';
import { storeFreshness } from './freshness';
import { installTheme } from './theme';
import { ComponentSettings } from './views/componentSettings';
import { mapPrinted, settingsOnlyReport } from './views/mapReport';
import { PrintedWhileShown } from './views/printing';
import { copyText } from './views/share';
import { linkToCopy, withoutTokenText } from './views/shareLink';
import type { ShowMap } from './views/componentView';
import {
  type MapPreview,
  pointStore,
  previewBar,
  previewStyles,
  settingValue,
} from './views/mapPreview';

const TABS: ReadonlyArray<{ id: string; label: string }> = [
  { id: 'accuracy', label: 'Impedance accuracy' },
  { id: 'components', label: 'Component values' },
  { id: 'map', label: 'Accuracy map and curves' },
  { id: 'budget', label: 'Uncertainty and decision' },
];

const TAB_IDS = TABS.map((t) => t.id);

@customElement('lcr-app')
export class LcrApp extends LitElement {
  static override styles = [previewStyles, appStyles];

  @state() private tab = 'accuracy';
  @state() private shown: AssessmentChange = {
    assessment: null,
    imp: 0,
    stale: false,
    pending: false,
  };
  /** What of the kept settings was dropped on restore, until dismissed. */
  @state() private dropped: string[] = [];
  /** Why the static site's WebAssembly core did not load; then the page offers no figures. */
  @state() private coreFailed: string | null = null;
  /** A proposal the map tab shows in place of the shared settings, until applied or left. */
  @state() private preview: MapPreview | null = null;
  /** What of an opened link was not taken, until dismissed. */
  @state() private linkProblems: string[] = [];
  /** What the page says of the link last copied. */
  @state() private linkSaid = '';
  /** The component tab opens at its "Best settings" panel (asked from the impedance tab). */
  private adviceAsked = false;
  private readonly store = new SettingsStore();
  /** A measured file opened on the map tab, kept while switching tabs. */
  private readonly measured = new MeasuredStore();
  /** The component tab's own fields, kept here so they survive switching tabs. */
  private readonly componentFields = new ComponentSettings();

  constructor() {
    super();
    this.dropped = keepSettings(this.store, this.componentFields);
    // Kept for this tab; the browser's address no longer shows it.
    if (pageHome() === 'server') hideToken();
    const link = readFragment(globalThis.location?.hash ?? '', TAB_IDS);
    if (link) {
      // The link's point replaces the kept one, and what was dropped of that no longer matters.
      this.openLink(link);
      this.dropped = [];
      this.store.dropPendingChange();
    }
    globalThis.addEventListener('hashchange', () => {
      const pasted = readFragment(globalThis.location.hash, TAB_IDS);
      if (pasted) this.openLink(pasted);
    });
    globalThis.addEventListener(CORE_FAILED, (event) => {
      this.coreFailed = (event as CustomEvent<string>).detail;
    });
    // The map tab's report, and the settings alone where a tab has no answer to report.
    new PrintedWhileShown(this, (now) => {
      const store = this.preview?.store ?? this.store;
      const settings = {
        report: settingsOnlyReport(`${TABS.find((t) => t.id === this.tab)?.label} report`, store),
      };
      if (this.tab !== 'map') return settings;
      const map = mapPrinted(store, this.measured);
      if (!(map instanceof Promise)) return map ?? settings;
      return now ? settings : map.catch(() => settings);
    });
    // Rendered again on every edit and change, for the freshness marks of the map's tab.
    new SettingsController(
      this,
      () => this.store,
      () => this.requestUpdate(),
    );
  }

  private renderTab() {
    switch (this.tab) {
      case 'components':
        return html`<div class="panel" slot="components">
          <lcr-component-tab
            .store=${this.store}
            .fields=${this.componentFields}
            ?show-advice=${this.adviceAsked}
            @show-map=${(e: CustomEvent<ShowMap>) => this.showMap(e.detail)}
          ></lcr-component-tab>
        </div>`;
      case 'budget':
        return html`<div class="panel budget" slot="budget">
          <lcr-settings-panel class="wide" compact .store=${this.store}></lcr-settings-panel>
          <lcr-budget-panel .store=${this.store}></lcr-budget-panel>
        </div>`;
      case 'map': {
        const p = this.preview;
        const store = p?.store ?? this.store;
        return html`<div class="panel map" slot="map">
          ${
            p
              ? previewBar(
                  p,
                  () => this.applyPreview(p),
                  () => (this.preview = null),
                )
              : html`<lcr-settings-panel
                  class="wide"
                  compact
                  .store=${this.store}
                ></lcr-settings-panel>`
          }
          <lcr-measured-panel
            class="wide"
            .store=${this.store}
            .measured=${this.measured}
          ></lcr-measured-panel>
          <lcr-map-panel
            .store=${store}
            .measured=${this.measured}
            data-fresh=${storeFreshness(store)}
          ></lcr-map-panel>
          <lcr-curves-panel
            .store=${store}
            .measured=${this.measured}
            data-fresh=${storeFreshness(store)}
          ></lcr-curves-panel>
        </div>`;
      }
      default:
        return html`<div class="panel" slot="accuracy">
          <div class="column">
            <lcr-settings-panel .store=${this.store}></lcr-settings-panel>
            <lcr-breakdown-panel
              .assessment=${this.shown.assessment}
              .imp=${this.shown.imp}
              ?stale=${this.shown.stale}
              ?pending=${this.shown.pending}
            ></lcr-breakdown-panel>
          </div>
          <div class="column">
            <lcr-accuracy-panel
              .store=${this.store}
              @assessment-change=${(e: CustomEvent<AssessmentChange>) => (this.shown = e.detail)}
            ></lcr-accuracy-panel>
            <p class="advice-link">
              Which source, speed and level measure a part best?
              <button type="button" class="reset" @click=${() => this.openAdvice()}>
                Best settings for a part
              </button>
            </p>
          </div>
        </div>`;
    }
  }

  /** The map tab, at a proposal of its own or at the shared settings' point. */
  private showMap(detail: ShowMap): void {
    this.preview = detail.settings
      ? {
          label: detail.label ?? 'the proposal',
          point: detail.settings,
          store: pointStore(detail.settings),
        }
      : null;
    this.adviceAsked = false;
    this.tab = 'map';
  }

  /** Takes the shown proposal's source, speed, level, frequency and |Z| into the settings. */
  private applyPreview(p: MapPreview): void {
    const { src_imp, speed, test_volt, freq, imp } = p.point;
    this.store.chooseAll({ src_imp, speed });
    this.store.assign({
      test_volt: settingValue(test_volt),
      freq: settingValue(freq),
      imp: settingValue(imp),
    });
    this.preview = null;
  }

  /** Shows a link's settings and tab; then its fragment leaves the address (the kept settings hold it). */
  private openLink(link: LinkRead): void {
    applyLink(this.store, link);
    this.linkProblems = link.problems;
    this.preview = null;
    this.adviceAsked = false;
    this.tab = link.tab ?? TABS[0]!.id;
    // Without the token the fragment stays, for the address that has it.
    if (pageHome() !== 'server-without-token') {
      const { pathname, search } = globalThis.location;
      globalThis.history.replaceState(null, '', `${pathname}${search}`);
    }
  }

  private async copyLink(): Promise<void> {
    const { text, said } = linkToCopy(this.store, this.tab, TABS[0]!.id);
    try {
      await copyText(text);
      this.linkSaid = said;
    } catch (error) {
      // Then the text to copy by hand.
      const why = error instanceof Error ? error.message : String(error);
      this.linkSaid = `Not copied (${why}). Copy it from here: ${text}`;
    }
  }

  private openAdvice(): void {
    this.adviceAsked = true;
    this.preview = null;
    this.tab = 'components';
  }

  protected override render() {
    return html`
      <header>
        <img src=${logoImage} alt="" />
        <h1>LCR accuracy calculator</h1>
        <span class="said" aria-live="polite">${this.linkSaid}</span>
        <button
          type="button"
          class="reset"
          title="A link to this tab at these settings, for a colleague or for later"
          @click=${() => void this.copyLink()}
        >
          Share link
        </button>
        <button
          type="button"
          class="reset"
          title="Forget the kept settings and theme"
          @click=${() => {
            resetKept();
            globalThis.location.reload();
          }}
        >
          Reset settings
        </button>
        <lcr-dark-mode-switch></lcr-dark-mode-switch>
      </header>
      ${
        this.dropped.length > 0
          ? html`<p class="dropped" role="status">
              Kept settings dropped, the defaults stand instead: ${this.dropped.join('; ')}.
              <button type="button" class="reset" @click=${() => (this.dropped = [])}>
                Dismiss
              </button>
            </p>`
          : nothing
      }
      ${
        pageHome() === 'server-without-token'
          ? html`<p class="dropped" role="alert" id="no-token">
              ${withoutTokenText(globalThis.location.hash)}
            </p>`
          : nothing
      }
      ${
        this.linkProblems.length > 0
          ? html`<p class="dropped" role="status" id="link-problems">
              Not taken from the link, the defaults stand instead: ${this.linkProblems.join('; ')}.
              <button type="button" class="reset" @click=${() => (this.linkProblems = [])}>
                Dismiss
              </button>
            </p>`
          : nothing
      }
      ${
        this.coreFailed !== null
          ? html`<p class="core-failed" role="alert">${this.coreFailed}.</p>`
          : html`<lcr-tabs
              .tabs=${TABS}
              .selected=${this.tab}
              @tab-change=${(e: CustomEvent<TabChange>) => {
                this.adviceAsked = false;
                this.preview = null;
                this.tab = e.detail.id;
              }}
            >
              ${this.renderTab()}
            </lcr-tabs>`
      }
    `;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-app': LcrApp;
  }
}

installTheme();
// The icons are tiny; fetching them now keeps the warning from appearing without its sign.
for (const url of [warningImage, capacitorImage, inductorImage, pelkarImage, quorinImage]) {
  new Image().src = url;
}
const icon = document.createElement('link');
icon.rel = 'icon';
icon.href = logoImage;
document.head.append(icon);
// The first layout waits for the fonts (preloaded), so that it is not made twice, once with a
// system font. The other tabs' code (the map, the curves) is evaluated only after the first
// result; its elements upgrade when it has been.
void Promise.all([400, 500, 600, 700].map((weight) => document.fonts.load(`${weight} 1em Inter`)))
  .catch(() => undefined)
  .then(() => document.body.append(document.createElement('lcr-app')));
globalThis.addEventListener('load', () =>
  setTimeout(() => void import(/* webpackMode: "eager" */ './views/componentTab')),
);
// The static site keeps its files for the next visit, offline too (core/serviceWorker.ts).
if (coreWorker() !== null && 'serviceWorker' in navigator) {
  globalThis.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error: unknown) => {
      console.warn(`The page will not work offline: ${String(error)}`);
    });
  });
}
