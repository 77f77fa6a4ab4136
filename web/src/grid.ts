// SPDX-License-Identifier: MIT
// The grid operation's answer: a whole map (or a set of curves) of figures and verdicts in one
// binary message, decoded here into typed arrays without copying the figures.
import { BridgeError, type FigureKey } from './bridge';
import { VERDICTS, type Verdict } from './assessment';

export type Quantity = 'impedance' | 'frequency' | 'level' | 'temperature';

/** One axis of a grid request. */
export interface Axis {
  quantity: Quantity;
  from: number;
  to: number;
  count: number;
  scale: 'log' | 'linear';
}

/** The status byte of each cell, in the order the service numbers them. */
export const CELL_VERDICTS: readonly Verdict[] = VERDICTS;

export interface Grid {
  x: Float64Array;
  /** Empty for the one-axis form (curves). */
  y: Float64Array;
  /** Each requested figure per cell (cell = iy * nx + ix), NaN where there is none. */
  figures: Partial<Record<FigureKey, Float32Array>>;
  /** The verdict index of each cell, into CELL_VERDICTS. */
  status: Uint8Array;
}

const MAGIC = 'LCRG';
const HEADER_BYTES = 24;
/** The most cells the service answers: 400 × 400. */
const MAX_CELLS = 400 * 400;

function fail(reason: string): never {
  throw new BridgeError('protocol', `The grid answer is malformed: ${reason}`);
}

/** Decodes the answer of `grid` for the figures asked for, in the order asked. */
export function decodeGrid(buffer: ArrayBuffer, figures: readonly FigureKey[]): Grid {
  if (buffer.byteLength < HEADER_BYTES) fail('too short for its header');
  const view = new DataView(buffer);
  const magic = String.fromCharCode(...new Uint8Array(buffer, 0, 4));
  if (magic !== MAGIC) fail('not a grid');
  const version = view.getUint32(4, true);
  if (version !== 1) fail(`version ${version} is not known`);
  const nx = view.getUint32(8, true);
  const ny = view.getUint32(12, true);
  const nfig = view.getUint32(16, true);
  const cells = ny === 0 ? nx : nx * ny;
  if (nx === 0 || cells > MAX_CELLS) fail(`${nx} × ${ny} cells`);
  if (nfig !== figures.length) fail(`${nfig} figures for ${figures.length} asked`);
  const axesBytes = 8 * (nx + ny);
  const expected = HEADER_BYTES + axesBytes + 4 * nfig * cells + cells;
  if (buffer.byteLength !== expected) fail(`${buffer.byteLength} bytes where ${expected} belong`);
  // 24 + 8·n keeps the axes 8-byte aligned; the figures start on a 4-byte boundary.
  const x = new Float64Array(buffer, HEADER_BYTES, nx);
  const y = new Float64Array(buffer, HEADER_BYTES + 8 * nx, ny);
  const decoded: Partial<Record<FigureKey, Float32Array>> = {};
  figures.forEach((name, i) => {
    decoded[name] = new Float32Array(buffer, HEADER_BYTES + axesBytes + 4 * i * cells, cells);
  });
  const status = new Uint8Array(buffer, HEADER_BYTES + axesBytes + 4 * nfig * cells, cells);
  if (status.some((s) => s >= CELL_VERDICTS.length)) fail('a cell status beyond the verdicts');
  return { x, y, figures: decoded, status };
}

/** The values of an axis, as the service spaces them. */
export function axisValues(axis: Axis): number[] {
  const { from, to, count } = axis;
  if (count === 1) return [from];
  return Array.from({ length: count }, (_, i) =>
    i === count - 1
      ? to
      : axis.scale === 'log'
        ? from * (to / from) ** (i / (count - 1))
        : from + ((to - from) * i) / (count - 1),
  );
}
