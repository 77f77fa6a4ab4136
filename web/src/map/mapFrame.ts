// SPDX-License-Identifier: MIT
// The map's frame and zones: the figures it shows, their zone limits, where the plot lies on the
// canvas and which cell lies under a position.
import type { Grid } from '../grid';
import { formatEngineering } from '../lib/arb_and_log';

export const E = (v: number, unit: string) => formatEngineering(v, { unit, separator: ' ' });

/** Zone limits of the absolute accuracy, percent. */
export const ZONE_LIMITS = [0.1, 1, 10] as const;
export const ZONE_NAMES = ['below 0.1 %', '0.1 % to 1 %', '1 % to 10 %', '10 % or more'] as const;

/** A figure the map can show: its zones' limits and names, and its contours' unit. */
export interface MapFigure {
  key: 'abs_acc' | 'abs_pha' | 'abs_d';
  /** What the map's choice and its summary call it. */
  name: string;
  limits: readonly [number, number, number];
  names: readonly [string, string, string, string];
  unit: string;
}

function zoneNames(limits: readonly number[], unit: string): MapFigure['names'] {
  const [a, b, c] = limits.map((v) => `${v}${unit}`);
  return [`below ${a}`, `${a} to ${b}`, `${b} to ${c}`, `${c} or more`];
}

/**
 * The figures the grid answers beside |Z|: the phase's limits are those of |Z| in degrees
 * (1 % of |Z| is about 0.57°), D's those of |Z| as a fraction.
 */
export const MAP_FIGURE_CHOICES: readonly MapFigure[] = [
  { key: 'abs_acc', name: '|Z|', limits: ZONE_LIMITS, names: ZONE_NAMES, unit: ' %' },
  {
    key: 'abs_pha',
    name: 'phase',
    limits: [0.05, 0.5, 5],
    names: zoneNames([0.05, 0.5, 5], '°'),
    unit: '°',
  },
  {
    key: 'abs_d',
    name: 'D',
    limits: [0.001, 0.01, 0.1],
    names: zoneNames([0.001, 0.01, 0.1], ''),
    unit: '',
  },
];
/** Cell status bytes. */
export const NO_GUARANTEE = 1;
export const LEVEL_NOT_PERMITTED = 2;
export const OUTSIDE = 4;

/** The colours the map takes from the theme. */
export interface MapColours {
  zones: readonly [string, string, string, string];
  none: string;
  level: string;
  hatch: string;
  line: string;
  text: string;
  muted: string;
  halo: string;
  point: string;
}

/** Where the plot lies on the canvas (CSS pixels) and the log10 span of each axis. */
export interface Frame {
  left: number;
  top: number;
  width: number;
  height: number;
  x: readonly [number, number];
  y: readonly [number, number];
}

/** The right margin holds the measurement ranges' names, clear of everything in the plot. */
export const MARGIN = { left: 58, right: 50, top: 10, bottom: 34 };

/**
 * A measurement range's designation ("300R", "3K", "3MEG") in the axes' units ("300 Ω",
 * "3 kΩ", "3 MΩ"); a designation of another form as it is.
 */
export function rangeLabel(name: string): string {
  const m = /^(\d+(?:\.\d+)?)(R|K|MEG)$/.exec(name);
  if (!m) return name;
  const scale = m[2] === 'MEG' ? 1e6 : m[2] === 'K' ? 1e3 : 1;
  return E(Number(m[1]) * scale, 'Ω');
}

/** A label's box on the canvas, CSS pixels. */
export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const overlaps = (a: Box, b: Box) =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** The log10 span the cells cover: each value is a cell centre on a log axis. */
export function cellSpan(values: Float64Array): [number, number] {
  const first = Math.log10(values[0] ?? 1);
  const last = Math.log10(values[values.length - 1] ?? 10);
  const half = values.length > 1 ? (last - first) / (values.length - 1) / 2 : 0.5;
  return [first - half, last + half];
}

export function frameFor(grid: Grid, cssWidth: number, cssHeight: number): Frame {
  return {
    left: MARGIN.left,
    top: MARGIN.top,
    width: Math.max(10, cssWidth - MARGIN.left - MARGIN.right),
    height: Math.max(10, cssHeight - MARGIN.top - MARGIN.bottom),
    x: cellSpan(grid.x),
    y: cellSpan(grid.y),
  };
}

export const xOf = (fr: Frame, v: number) =>
  fr.left + ((Math.log10(v) - fr.x[0]) / (fr.x[1] - fr.x[0])) * fr.width;
export const yOf = (fr: Frame, v: number) =>
  fr.top + fr.height - ((Math.log10(v) - fr.y[0]) / (fr.y[1] - fr.y[0])) * fr.height;

/** The cell under a canvas position, or null outside the plot. */
export function cellAt(fr: Frame, grid: Grid, px: number, py: number): [number, number] | null {
  const nx = grid.x.length;
  const ny = grid.y.length;
  const ix = Math.floor(((px - fr.left) / fr.width) * nx);
  const iy = Math.floor(((fr.top + fr.height - py) / fr.height) * ny);
  return ix >= 0 && ix < nx && iy >= 0 && iy < ny ? [ix, iy] : null;
}

/** The zone of a figure, 0 (best) to 3, by the absolute accuracy's limits or `limits`. */
export function zoneOf(v: number, limits: readonly number[] = ZONE_LIMITS): 0 | 1 | 2 | 3 {
  return v < (limits[0] ?? 0) ? 0 : v < (limits[1] ?? 0) ? 1 : v < (limits[2] ?? 0) ? 2 : 3;
}
