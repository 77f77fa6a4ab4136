// SPDX-License-Identifier: MIT
// The cursor of an accuracy chart: a crosshair on a point of one curve, moved by the pointer or
// the arrow keys, and the read-out of that point from the answer the curve is drawn from.
import type uPlot from 'uplot';

import type { Curve } from '../../curves';
import { INSTEAD_BY_VERDICT, VERDICT_TEXTS } from '../../description';
import { percent } from '../../format';
import { formatEngineering } from '../../lib/arb_and_log';
import { rangeLabel } from '../../map/mapFrame';

/** Where the cursor is: the point's index along x, and which curve. */
export interface CursorAt {
  index: number;
  curve: number;
}

/** What a point of a curve reads: where it is, its figure, its verdict and its range. */
export function readout(curve: Curve, name: string, index: number, unit: string): string {
  const x = formatEngineering(curve.x[index] ?? NaN, { unit, digits: 3 });
  const verdict = curve.verdicts[index] ?? 'outside';
  const v = curve.y[index] ?? null;
  const words = VERDICT_TEXTS[verdict].words;
  const figure =
    v === null ? words : `${percent(v, INSTEAD_BY_VERDICT[verdict].abs_acc)}, ${words}`;
  const range = curve.ranges[index];
  return `${name} at ${x}: ${figure}${range ? `, range ${rangeLabel(range)}` : ''}`;
}

/**
 * The curve whose point at `index` lies nearest to `top` (pixels by `pos`), `kept` where it lies
 * as near (curves that coincide keep the one chosen); `kept`, else 0, where none has a point.
 */
export function nearestCurve(
  curves: readonly Curve[],
  index: number,
  top: number,
  pos: (v: number) => number,
  kept = 0,
): number {
  const distance = (c: Curve | undefined) => {
    const v = c?.y[index];
    return v === null || v === undefined ? Infinity : Math.abs(pos(v) - top);
  };
  let best = kept;
  curves.forEach((c, i) => {
    if (distance(c) < distance(curves[best]) - 0.5) best = i;
  });
  return best;
}

/** The index of the x value nearest to `v` on a log axis. */
export function nearestIndex(x: readonly number[], v: number): number {
  let best = 0;
  x.forEach((u, i) => {
    if (Math.abs(Math.log(u / v)) < Math.abs(Math.log((x[best] ?? 1) / v))) best = i;
  });
  return best;
}

/**
 * Where a key moves the cursor: Left and Right along x (ten points with Shift), Home and End to
 * the ends, Up and Down to the next or previous curve. Null for any other key.
 */
export function movedCursor(
  at: CursorAt,
  key: string,
  shift: boolean,
  points: number,
  curves: number,
): CursorAt | null {
  const step = shift ? 10 : 1;
  const clamp = (i: number) => Math.max(0, Math.min(points - 1, i));
  const turn = (c: number) => (c + curves) % curves;
  switch (key) {
    case 'ArrowLeft':
      return { ...at, index: clamp(at.index - step) };
    case 'ArrowRight':
      return { ...at, index: clamp(at.index + step) };
    case 'Home':
      return { ...at, index: 0 };
    case 'End':
      return { ...at, index: points - 1 };
    case 'ArrowUp':
      return { ...at, curve: turn(at.curve + 1) };
    case 'ArrowDown':
      return { ...at, curve: turn(at.curve - 1) };
    default:
      return null;
  }
}

/** What the cursor reads from: the chart's curves, their names and the x unit. */
export interface CursorSource {
  curves: () => readonly Curve[];
  names: readonly string[];
  unit: string;
  /** Where the keys start: the operating point's x. */
  start: () => number | undefined;
  /** Called with the read-out, '' when the cursor leaves the chart. */
  read: (text: string) => void;
}

/** The cursor of one chart: snaps uPlot's crosshair onto a curve's point and reads it out. */
export class ChartCursor {
  private at: CursorAt | null = null;
  /** The curve the keys chose, kept while the pointer does not move. */
  private keyed = false;
  /** Whether the keys put the cursor where it is: the pointer leaving the chart keeps it. */
  private held = false;
  /** Where the crosshair was last put, on the plot. */
  private last: [number, number] = [-10, -10];
  private mark: HTMLElement | null = null;

  constructor(private readonly source: CursorSource) {}

  /** uPlot's cursor options: the crosshair snapped, no points of its own (the mark is ours). */
  options(): uPlot.Cursor {
    return {
      drag: { x: true, y: false },
      points: { show: false },
      move: (u, left, top) => this.move(u, left, top),
    };
  }

  /** The hook after uPlot's first draw: the mark goes over the plot. */
  ready(u: uPlot): void {
    const mark = document.createElement('div');
    mark.className = 'curve-mark u-off';
    u.over.appendChild(mark);
    this.mark = mark;
  }

  private move(u: uPlot, left: number, top: number): [number, number] {
    const curves = this.source.curves();
    const x = curves[0]?.x ?? [];
    // A pointer passing out of the chart (or the page scrolled under it) leaves the keys' cursor.
    if (left < 0 && this.held && this.at && x.length > 0) return this.last;
    if (left < 0 || x.length === 0) return this.leave();
    // The pointer moved (not a redraw at the last place): the cursor is the pointer's.
    if (!this.keyed && (left !== this.last[0] || top !== this.last[1])) this.held = false;
    const index = Math.max(0, Math.min(x.length - 1, u.posToIdx(left)));
    const pos = (v: number) => u.valToPos(v, 'y');
    const kept = this.at?.curve ?? 0;
    const curve = this.keyed ? kept : nearestCurve(curves, index, top, pos, kept);
    this.keyed = false;
    this.at = { index, curve };
    const c = curves[curve];
    if (!c) return this.leave();
    const v = c.y[index];
    const px = u.valToPos(x[index] ?? NaN, 'x');
    const py = v === null || v === undefined ? -10 : pos(v);
    const within = py >= 0 && py <= u.over.clientHeight && px >= 0 && px <= u.over.clientWidth;
    if (this.mark) {
      this.mark.classList.toggle('u-off', !within);
      this.mark.style.transform = `translate(${px}px, ${py}px)`;
    }
    this.source.read(readout(c, this.source.names[curve] ?? '', index, this.source.unit));
    // Off the plot (a figure beyond its scale): no line across it either.
    this.last = [px, within ? py : -10];
    return this.last;
  }

  private leave(): [number, number] {
    this.at = null;
    this.held = false;
    this.mark?.classList.add('u-off');
    this.source.read('');
    return [-10, -10];
  }

  /** Moves the cursor by a key; answers whether the key was one of the cursor's. */
  key(u: uPlot, event: KeyboardEvent): boolean {
    const curves = this.source.curves();
    const x = curves[0]?.x ?? [];
    if (x.length === 0) return false;
    if (event.key === 'Escape') {
      if (!this.at) return false;
      this.hide(u);
      return true;
    }
    // From the operating point on these settings' curve, as the map's cell cursor starts.
    const start = this.source.start() ?? x[0] ?? 1;
    const from = this.at ?? { index: nearestIndex(x, start), curve: 0 };
    const to = movedCursor(from, event.key, event.shiftKey, x.length, curves.length);
    if (!to) return false;
    this.show(u, to);
    return true;
  }

  /** Shows the cursor at a point (the keyboard's). */
  show(u: uPlot, at: CursorAt): void {
    const x = this.source.curves()[0]?.x ?? [];
    this.at = at;
    this.keyed = true;
    this.held = true;
    // Within the plot: on a zoomed chart the keys stop at the points it shows.
    const left = u.valToPos(x[at.index] ?? NaN, 'x');
    u.setCursor({ left: Math.max(0, Math.min(u.over.clientWidth, left)), top: 0 });
  }

  /** Forgets the cursor: its chart is gone. */
  reset(): void {
    this.at = null;
    this.held = false;
    this.source.read('');
  }

  /** Hides the cursor (focus gone, or Escape). */
  hide(u: uPlot): void {
    this.held = false;
    if (this.at) u.setCursor({ left: -10, top: -10 });
  }
}
