// SPDX-License-Identifier: MIT
// The accuracy curves of a part: absolute accuracy against frequency (at fixed |Z|, or along a
// constant inductance or capacitance) and against the level, each for both models and both
// sources (the spans below a limit come exact from the service: spans.ts).
import type { Device, SourceImpedance } from './bridge';
import { type Verdict } from './description';
import { type Axis, CELL_VERDICTS, type Grid, type GridBorder } from './grid';
import { requestGrid } from './gridCalls';
import type { Point } from './settings';

/** What the curve against frequency holds fixed: |Z| itself, or an inductance or capacitance. */
export type PartKind = 'imp' | 'ind' | 'cap';

export const CURVE_FREQUENCY: Axis = {
  quantity: 'frequency',
  from: 1,
  to: 2e7,
  count: 121,
  scale: 'log',
};
export const CURVE_LEVEL: Axis = {
  quantity: 'level',
  from: 1e-3,
  to: 10,
  count: 121,
  scale: 'log',
};

/** The four instruments the curves compare, the current one first. */
export function combinations(p: Point): Array<{ device: Device; src_imp: SourceImpedance }> {
  const all: Array<{ device: Device; src_imp: SourceImpedance }> = [
    { device: p.device, src_imp: p.src_imp },
    { device: p.device, src_imp: p.src_imp === '100R' ? '10R' : '100R' },
    { device: p.device === 'QUORIN' ? 'PELKAR' : 'QUORIN', src_imp: p.src_imp },
    {
      device: p.device === 'QUORIN' ? 'PELKAR' : 'QUORIN',
      src_imp: p.src_imp === '100R' ? '10R' : '100R',
    },
  ];
  return all;
}

/** Status bytes with a figure that holds: guaranteed, no guarantee, beyond meaning. */
const HAS_FIGURE = new Set([0, 1, 3]);

/** One curve: y per x value, null where there is no figure (or no permitted level). */
export interface Curve {
  /** The x values as the grid's answer carries them. */
  x: number[];
  y: Array<number | null>;
  /** Each point's verdict. */
  verdicts: Verdict[];
  /** Each point's measurement range, '' where none holds it, null where the answer's borders
   * do not say (a curve at one |Z| crosses none: see withRange). */
  ranges: Array<string | null>;
}

/**
 * The measurement range at (|Z|, f) by the borders of a grid's answer along |Z| there: the name
 * above the highest border below |Z|, or below the lowest; null without a border at f.
 */
export function rangeAt(borders: readonly GridBorder[], z: number, f: number): string | null {
  const across = borders
    .filter(
      (b) =>
        b.kind === 'measurement_range' &&
        b.quantity === 'impedance' &&
        ((b.from === 0 && b.to === 0) || (b.from <= f && f <= b.to)),
    )
    .sort((a, b) => a.at - b.at);
  const first = across[0];
  if (!first) return null;
  return across.reduce((name, b) => (z > b.at ? b.above : name), first.below);
}

/** The curve with `name` as the range wherever the answer's borders did not say. */
export function withRange(curve: Curve, name: string): Curve {
  return { ...curve, ranges: curve.ranges.map((r) => r ?? name) };
}

/**
 * The curve of cells `cellOf(i)` for i along the grid's x axis (frequency or level); on a map,
 * each cell's |Z| is its row's.
 */
export function curveOf(grid: Grid, cellOf: (i: number) => number): Curve {
  const abs = grid.figures.abs_acc;
  const x = Array.from(grid.x);
  const nx = x.length;
  const curve: Curve = { x, y: [], verdicts: [], ranges: [] };
  for (let i = 0; i < nx; i++) {
    const c = cellOf(i);
    const s = grid.status[c] ?? 4;
    const v = abs?.[c] ?? NaN;
    curve.y.push(HAS_FIGURE.has(s) && !Number.isNaN(v) ? v : null);
    curve.verdicts.push(CELL_VERDICTS[s] ?? 'outside');
    const z = grid.y[Math.floor(c / nx)];
    curve.ranges.push(z === undefined ? null : rangeAt(grid.borders, z, x[i] ?? NaN));
  }
  return curve;
}

/**
 * The y axis that puts a constant L or C on the diagonal of a square grid: with both axes log
 * spaced over the same count, |Z| = 2πfL grows as f does, cell (i, i); |Z| = 1/(2πfC) falls,
 * cell (i, n-1-i).
 */
export function partAxis(kind: 'ind' | 'cap', value: number, x: Axis): Axis {
  const z = (f: number) =>
    kind === 'ind' ? 2 * Math.PI * f * value : 1 / (2 * Math.PI * f * value);
  const [a, b] = [z(x.from), z(x.to)];
  return {
    quantity: 'impedance',
    from: Math.min(a, b),
    to: Math.max(a, b),
    count: x.count,
    scale: 'log',
  };
}

/** The curve against frequency of the part, with these settings, over `x`. */
export async function frequencyCurve(
  p: Point,
  kind: PartKind,
  value: number,
  x: Axis = CURVE_FREQUENCY,
  signal?: AbortSignal,
): Promise<Curve> {
  const n = x.count;
  if (kind === 'imp') {
    return curveOf(await requestGrid(p, x, null, undefined, signal), (i) => i);
  }
  const grid = await requestGrid(p, x, partAxis(kind, value, x), undefined, signal);
  return curveOf(grid, (i) => (kind === 'ind' ? i * n + i : (n - 1 - i) * n + i));
}

/** The curve against the level at the point's |Z| and frequency. */
export async function levelCurve(p: Point, signal?: AbortSignal): Promise<Curve> {
  const grid = await requestGrid(p, CURVE_LEVEL, null, undefined, signal);
  return curveOf(grid, (i) => i);
}
