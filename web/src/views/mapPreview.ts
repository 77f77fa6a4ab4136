// SPDX-License-Identifier: MIT
// A point of settings on a store of its own (the map and curves of a proposal, or of the
// printed report), and the bar that says the map shows such a point instead of the settings.
import { css, html } from '../components/input/input';
import { formatEngineering } from '../lib/arb_and_log';
import { NUMERIC_SETTINGS, type Point, SettingsStore } from '../settings';

/** A store that holds `point` (in AC mode) and sends its changes at once. */
export function pointStore(point: Point): SettingsStore {
  const store = new SettingsStore(0);
  const { device, src_imp, speed, cable, bias } = point;
  store.chooseAll({ device, src_imp, speed, cable, bias, mode: 'AC' });
  store.assign(
    Object.fromEntries(
      NUMERIC_SETTINGS.map((k) => [k, { text: String(point[k]), value: point[k] }]),
    ),
  );
  return store;
}

/**
 * A proposal's number as a field takes it: six significant digits, so that the kept text and
 * number agree (a level or frequency from a search has more).
 */
export function settingValue(v: number): { text: string; value: number } {
  const value = Number(v.toPrecision(6));
  return { text: formatEngineering(value, { separator: '', digits: 6 }), value };
}

/** A proposal shown on the map tab, and its settings. */
export interface MapPreview {
  label: string;
  point: Point;
  store: SettingsStore;
}

/** The bar above the map while it shows a proposal: what it shows, apply it, or go back. */
export function previewBar(preview: MapPreview, apply: () => void, back: () => void) {
  return html`<div class="preview wide" role="status" id="map-preview">
    <span>
      The map and curves show <strong>${preview.label}</strong> at the part's |Z|; your settings are
      unchanged.
    </span>
    <button type="button" class="reset" @click=${apply}>Apply these settings</button>
    <button type="button" class="reset" @click=${back}>Back to your settings</button>
  </div>`;
}

/** The bar's look, for the page that holds it. */
export const previewStyles = css`
  .preview {
    display: flex;
    flex-wrap: wrap;
    align-items: center;
    gap: 6px 12px;
    padding: 8px 12px;
    border: 1px solid var(--border);
    border-radius: 10px;
    background: var(--surface);
    font-size: 0.875rem;
  }
  .preview span {
    flex: 1;
    min-width: 16em;
  }
`;
