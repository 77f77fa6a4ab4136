// SPDX-License-Identifier: MIT
// The light theme's colours as custom properties: the page's own in the light theme, and those
// of the printed report in either theme, as paper is white.
export const LIGHT_COLOURS = `
  --bg: #eef1f5;
  --surface: #ffffff;
  --field: #ffffff;
  --text: #151a23;
  --muted: #4b5563;
  --border: #757f8f;
  --accent: #1d4ed8;
  --on-accent: #ffffff;
  --focus: #1d4ed8;
  --error: #b42318;
  --ok: #146c2e;
  --warn-bg: #fff3e0;
  --warn-border: #b45309;
  --warn-text: #6b3400;
  --stale: #6b7280;
  --stale-bg: #e5e7eb;
  --stale-text: #374151;
  --caution: #8a6100;
  --caution-bg: #fdf1c7;
  --caution-text: #5c4100;
  --level: #6d28d9;
  --level-bg: #f3ecff;
  --level-text: #4c1d95;
  --error-bg: #fdecea;
  /* The map's zones, best to worst: a colour-blind-safe diverging scale. */
  --zone-1: #2c7bb6;
  --zone-2: #abd9e9;
  --zone-3: #fdae61;
  --zone-4: #d7191c;
  --map-none: #d4d8de;
  --map-level: #cbbde6;
  --map-hatch: #1f2937;
  --map-line: #111827;
  --map-point: #000000;
  --curve-1: #1d4ed8;
  --curve-2: #d55e00;
  --curve-3: #009e73;
  --curve-4: #cc79a7;
`;
