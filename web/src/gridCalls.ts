// SPDX-License-Identifier: MIT
// Grid requests for the map and the curves, and the cell readout they share.
import { type FigureKey, grid } from './bridge';
import { type Axis, type GivenAxis, type Grid, type GridAxis, decodeGrid } from './grid';
import { type Point, pointArgs } from './settings';

/** The figures the map reads out; the curves need only the first. */
export const MAP_FIGURES: readonly FigureKey[] = ['abs_acc', 'abs_pha', 'abs_d'];
export const CURVE_FIGURES: readonly FigureKey[] = ['abs_acc'];

export async function requestGrid(
  p: Point,
  x: GridAxis,
  y: GridAxis | null,
  figures: readonly FigureKey[] = CURVE_FIGURES,
  signal?: AbortSignal,
): Promise<Grid> {
  const axis = (a: GridAxis) => ({ ...a });
  return decodeGrid(
    await grid([pointArgs(p), axis(x), y === null ? null : axis(y), figures], signal),
    figures,
  );
}

/** The map's plane: frequency across, |Z| up, a little beyond the instrument's span. */
export const MAP_X: Axis = { quantity: 'frequency', from: 1, to: 2e7, count: 150, scale: 'log' };
export const MAP_Y: Axis = { quantity: 'impedance', from: 1e-3, to: 1e9, count: 160, scale: 'log' };

/** The map as a table: each decade of f and of |Z| on the map's plane, as points themselves. */
export const TABLE_X: GivenAxis = {
  quantity: 'frequency',
  values: [1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7],
};
export const TABLE_Y: GivenAxis = {
  quantity: 'impedance',
  values: [1e-3, 1e-2, 0.1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9],
};
