// SPDX-License-Identifier: MIT
// The accuracy map's look: the panel's styles and the colours its canvas takes from the theme.
import { css } from '../components/input/input';
import type { MapColours } from '../map/mapDraw';

/** The panel's own styles, beside the sections' shared ones. */
export const mapPanelStyles = css`
  section {
    height: 100%;
    box-sizing: border-box;
    display: flex;
    flex-direction: column;
  }
  .head {
    display: flex;
    align-items: end;
    justify-content: space-between;
    gap: 12px;
    flex-wrap: wrap;
  }
  figure {
    margin: 0;
    flex: 1;
    min-height: 0;
    display: flex;
    flex-direction: column;
    gap: 6px;
  }
  .plot {
    position: relative;
    flex: 1;
    min-height: 220px;
  }
  canvas {
    position: absolute;
    inset: 0;
    width: 100%;
    height: 100%;
    cursor: crosshair;
  }
  canvas:focus-visible {
    outline: 3px solid var(--focus);
    outline-offset: 2px;
  }
  .tip {
    position: absolute;
    pointer-events: none;
    background: var(--surface);
    color: var(--text);
    border: 1px solid var(--border);
    border-radius: 6px;
    padding: 4px 8px;
    font-size: 0.75rem;
    white-space: nowrap;
    box-shadow: 0 2px 6px rgb(0 0 0 / 0.2);
  }
  .legend {
    display: flex;
    flex-wrap: wrap;
    gap: 4px 12px;
    font-size: 0.75rem;
    color: var(--text);
    margin: 0;
    padding: 0;
    list-style: none;
  }
  .legend li {
    display: flex;
    align-items: center;
    gap: 4px;
  }
  .swatch {
    width: 14px;
    height: 12px;
    border: 1px solid var(--border);
    border-radius: 2px;
  }
  .zone-1 {
    background: var(--zone-1);
  }
  .zone-2 {
    background: var(--zone-2);
  }
  .zone-3 {
    background: var(--zone-3);
  }
  .zone-4 {
    background: var(--zone-4);
  }
  .border {
    border: none;
    border-top: 1px dashed var(--map-line);
    height: 0;
  }
  .none {
    background: var(--map-none);
  }
  .component {
    border: none;
    background: linear-gradient(
      to top right,
      transparent calc(50% - 0.6px),
      var(--text) calc(50% - 0.6px) calc(50% + 0.6px),
      transparent calc(50% + 0.6px)
    );
    opacity: 0.6;
  }
  .hatch {
    background: repeating-linear-gradient(135deg, var(--map-hatch) 0 1.5px, transparent 1.5px 5px);
  }
  .cross {
    background:
      repeating-linear-gradient(135deg, var(--map-hatch) 0 1.5px, transparent 1.5px 5px),
      repeating-linear-gradient(45deg, var(--map-hatch) 0 1.5px, var(--map-level) 1.5px 5px);
  }
  /* The small window keeps the summary for screen readers only: the map needs the room. */
  @media not ((min-width: 1400px) and (min-height: 900px)) {
    figcaption {
      position: absolute;
      width: 1px;
      height: 1px;
      overflow: hidden;
      clip-path: inset(50%);
    }
  }
  /* Room for the summary's longest text: a new point's sentence then leaves the map's size,
     and so its drawn figures, as they are. */
  @media (min-width: 1400px) and (min-height: 900px) {
    figcaption {
      height: 5lh;
      overflow-y: auto;
    }
  }
  figcaption,
  .readout {
    font-size: 0.75rem;
    color: var(--muted);
    margin: 0;
  }
  .readout {
    color: var(--text);
    min-height: 1.2em;
  }
  details {
    font-size: 0.75rem;
  }
  table {
    border-collapse: collapse;
    font-variant-numeric: tabular-nums;
  }
  th,
  td {
    border: 1px solid var(--border);
    padding: 1px 4px;
    text-align: right;
  }
  .error {
    color: var(--error);
    font-size: 0.8125rem;
  }
`;

/** The map's colours from the theme's custom properties, as they apply to `element`. */
export function mapColours(element: Element): MapColours {
  const style = getComputedStyle(element);
  const v = (name: string) => style.getPropertyValue(name).trim() || '#808080';
  return {
    zones: [v('--zone-1'), v('--zone-2'), v('--zone-3'), v('--zone-4')],
    none: v('--map-none'),
    level: v('--map-level'),
    hatch: v('--map-hatch'),
    line: v('--map-line'),
    text: v('--text'),
    muted: v('--text'),
    halo: v('--surface'),
    point: v('--map-point'),
  };
}
