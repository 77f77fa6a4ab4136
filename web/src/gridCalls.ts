// SPDX-License-Identifier: MIT
// Grid requests for the map and the curves, and the cell readout they share.
import { type FigureKey, grid } from './bridge';
import { type Axis, type Grid, decodeGrid } from './grid';
import { type Point, pointArgs } from './settings';

/** The figures the map reads out; the curves need only the first. */
export const MAP_FIGURES: readonly FigureKey[] = ['abs_acc', 'abs_pha', 'abs_d'];
export const CURVE_FIGURES: readonly FigureKey[] = ['abs_acc'];

export async function requestGrid(
  p: Point,
  x: Axis,
  y: Axis | null,
  figures: readonly FigureKey[] = CURVE_FIGURES,
  signal?: AbortSignal,
): Promise<Grid> {
  const axis = (a: Axis) => ({ ...a });
  return decodeGrid(
    await grid([pointArgs(p), axis(x), y === null ? null : axis(y), figures], signal),
    figures,
  );
}

/** The map's plane: frequency across, |Z| up, a little beyond the instrument's span. */
export const MAP_X: Axis = { quantity: 'frequency', from: 1, to: 2e7, count: 150, scale: 'log' };
export const MAP_Y: Axis = { quantity: 'impedance', from: 1e-3, to: 1e9, count: 160, scale: 'log' };
