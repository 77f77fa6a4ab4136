// SPDX-License-Identifier: MIT
// The accuracy map's pointer and keys: the cell of a point, where the tip goes, and where the
// keyboard's cell cursor moves.
import type { Grid } from '../grid';
import { type Frame, cellAt } from '../map/mapDraw';

/** The cell a point (|Z|, f) falls in, or null outside the plot. */
export function pointCell(fr: Frame, g: Grid, imp: number, freq: number): [number, number] | null {
  const x = fr.left + ((Math.log10(freq) - fr.x[0]) / (fr.x[1] - fr.x[0])) * fr.width;
  const y = fr.top + fr.height - ((Math.log10(imp) - fr.y[0]) / (fr.y[1] - fr.y[0])) * fr.height;
  return cellAt(fr, g, x, y);
}

/** The tip's place beside the pointer: to its left over the right part of the canvas. */
export function tipPlace(x: number, y: number, width: number): { x: number; y: number } {
  const flip = x > width * 0.6;
  return { x: flip ? x - 260 : x + 14, y: y + 14 };
}

const MOVES: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, 1],
  ArrowDown: [0, -1],
};

/** The cell an arrow key moves the cursor to from `start`, or null for any other key. */
export function movedCell(
  g: Grid,
  start: [number, number],
  key: string,
  shift: boolean,
): [number, number] | null {
  const move = MOVES[key];
  if (!move) return null;
  // Shift moves ten cells at a time.
  const step = shift ? 10 : 1;
  const ix = Math.max(0, Math.min(g.x.length - 1, start[0] + move[0] * step));
  const iy = Math.max(0, Math.min(g.y.length - 1, start[1] + move[1] * step));
  return [ix, iy];
}

/** Whether a key is one that moves the cursor. */
export const movesCursor = (key: string) => key in MOVES;
