// SPDX-License-Identifier: MIT
// The accuracy curves of a part: absolute accuracy against frequency (at fixed |Z|, or along a
// constant inductance or capacitance) and against the level, each for both models and both
// sources, and the frequency spans where a curve stays below a limit.
import type { Device, SourceImpedance } from './bridge';
import { type Axis, type Grid, axisValues } from './grid';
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
  y: Array<number | null>;
  /** Whether each point is guaranteed. */
  guaranteed: boolean[];
}

/** The curve of cells `cellOf(i)` for i along x. */
export function curveOf(grid: Grid, n: number, cellOf: (i: number) => number): Curve {
  const abs = grid.figures.abs_acc;
  const y: Array<number | null> = [];
  const guaranteed: boolean[] = [];
  for (let i = 0; i < n; i++) {
    const c = cellOf(i);
    const s = grid.status[c] ?? 4;
    const v = abs?.[c] ?? NaN;
    y.push(HAS_FIGURE.has(s) && !Number.isNaN(v) ? v : null);
    guaranteed.push(s === 0);
  }
  return { y, guaranteed };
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
): Promise<Curve> {
  const n = x.count;
  if (kind === 'imp') return curveOf(await requestGrid(p, x, null), n, (i) => i);
  const grid = await requestGrid(p, x, partAxis(kind, value, x));
  return curveOf(grid, n, (i) => (kind === 'ind' ? i * n + i : (n - 1 - i) * n + i));
}

/** The curve against the level at the point's |Z| and frequency. */
export async function levelCurve(p: Point): Promise<Curve> {
  return curveOf(await requestGrid(p, CURVE_LEVEL, null), CURVE_LEVEL.count, (i) => i);
}

/** Where guaranteed stretches begin (`start`) and end (`end`), by the index of their sample. */
export interface Edges {
  start: ReadonlyMap<number, number>;
  end: ReadonlyMap<number, number>;
}

export const NO_EDGES: Edges = { start: new Map(), end: new Map() };

const holds = (c: Curve, i: number) => c.guaranteed[i] === true && c.y[i] !== null;

/** Samples per finer curve and how many times the gap is narrowed: 20³ times finer than x. */
const EDGE_COUNT = 20;
const EDGE_ROUNDS = 3;

/**
 * The frequencies where the curve's guaranteed stretches truly begin and end, narrowed down
 * between a sample outside and the next one inside by finer curves: a span that starts where the
 * instrument's does reads "from 4 Hz", not from the sample after it ("4.06 Hz").
 */
export async function guaranteedEdges(
  p: Point,
  kind: PartKind,
  value: number,
  x: readonly number[],
  curve: Curve,
): Promise<Edges> {
  const edge = async (outside: number, inside: number): Promise<number> => {
    for (let round = 0; round < EDGE_ROUNDS; round++) {
      const axis: Axis = {
        quantity: 'frequency',
        from: Math.min(outside, inside),
        to: Math.max(outside, inside),
        count: EDGE_COUNT,
        scale: 'log',
      };
      const fine = await frequencyCurve(p, kind, value, axis);
      const fs = axisValues(axis);
      const rising = outside < inside;
      const order = fs.map((_, j) => (rising ? j : fs.length - 1 - j));
      const k = order.findIndex((j) => holds(fine, j));
      if (k <= 0) break;
      inside = fs[order[k]!]!;
      outside = fs[order[k - 1]!]!;
    }
    return inside;
  };
  const start = new Map<number, number>();
  const end = new Map<number, number>();
  const work: Array<Promise<unknown>> = [];
  x.forEach((xi, i) => {
    if (!holds(curve, i)) return;
    const before = x[i - 1];
    const after = x[i + 1];
    if (before !== undefined && !holds(curve, i - 1)) {
      work.push(edge(before, xi).then((f) => start.set(i, f)));
    }
    if (after !== undefined && !holds(curve, i + 1)) {
      work.push(edge(after, xi).then((f) => end.set(i, f)));
    }
  });
  await Promise.all(work);
  return { start, end };
}

/**
 * The spans of x where the curve is guaranteed and below `limit`, as [from, to] pairs; a span
 * that begins or ends with a guaranteed stretch takes that stretch's edge from `edges`.
 */
export function spansBelow(
  x: readonly number[],
  curve: Curve,
  limit: number,
  edges: Edges = NO_EDGES,
): Array<[number, number]> {
  const spans: Array<[number, number]> = [];
  const push = (first: number, last: number) =>
    spans.push([edges.start.get(first) ?? x[first]!, edges.end.get(last) ?? x[last]!]);
  let start: number | null = null;
  let last = 0;
  x.forEach((_, i) => {
    const v = curve.y[i];
    const inside = v !== null && v !== undefined && v < limit && curve.guaranteed[i] === true;
    if (inside) {
      if (start === null) start = i;
      last = i;
    } else if (start !== null) {
      push(start, last);
      start = null;
    }
  });
  if (start !== null) push(start, last);
  return spans;
}
