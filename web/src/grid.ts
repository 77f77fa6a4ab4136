// SPDX-License-Identifier: MIT
// The grid operation's answer: a whole map (or a set of curves) of figures and verdicts in one
// binary message, decoded here into typed arrays without copying the figures.
import { BridgeError, type FigureKey } from './bridge';
import { VERDICTS, type Verdict } from './assessment';
import { GRID_LIMITS } from './generated/description';

export type Quantity = 'impedance' | 'frequency' | 'level' | 'temperature';

/** One axis of a grid request. */
export interface Axis {
  quantity: Quantity;
  from: number;
  to: number;
  count: number;
  scale: 'log' | 'linear';
}

/** An axis of given values: the cells' points themselves, ascending. */
export interface GivenAxis {
  quantity: Quantity;
  values: readonly number[];
}

/** Either form the grid operation takes. */
export type GridAxis = Axis | GivenAxis;

/** The status byte of each cell, in the order the service numbers them. */
export const CELL_VERDICTS: readonly Verdict[] = VERDICTS;

/** A border where the measurement range or voltage row of the points changes: where `quantity`
 * equals `at`, over the other axis from `from` to `to` (0 and 0 on a one-axis grid). */
export interface GridBorder {
  kind: 'measurement_range' | 'voltage_row';
  quantity: Quantity;
  at: number;
  from: number;
  to: number;
  /** The range or row below and above the border; '' where none. */
  below: string;
  above: string;
}

export interface Grid {
  x: Float64Array;
  /** Empty for the one-axis form (curves). */
  y: Float64Array;
  /** Each requested figure per cell (cell = iy * nx + ix), NaN where there is none. */
  figures: Partial<Record<FigureKey, Float32Array>>;
  /** The verdict index of each cell, into CELL_VERDICTS. */
  status: Uint8Array;
  /** The borders of the measurement ranges and voltage rows inside the axes. */
  borders: GridBorder[];
}

const MAGIC = 'LCRG';
const VERSION = 2;
const HEADER_BYTES = 24;
const BORDER_BYTES = 48;
const NAME_BYTES = 8;
const BORDER_KINDS = ['measurement_range', 'voltage_row'] as const;
const QUANTITIES: readonly Quantity[] = ['impedance', 'frequency', 'level', 'temperature'];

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
  if (version !== VERSION) fail(`version ${version} is not known`);
  const nx = view.getUint32(8, true);
  const ny = view.getUint32(12, true);
  const nfig = view.getUint32(16, true);
  const nborders = view.getUint32(20, true);
  const cells = ny === 0 ? nx : nx * ny;
  // The service's own limits: a map's axes, or the longer axis of curves.
  const most = ny === 0 ? GRID_LIMITS.curve : GRID_LIMITS.axis;
  if (nx === 0 || nx > most || ny > GRID_LIMITS.axis) fail(`${nx} × ${ny} cells`);
  if (nfig !== figures.length) fail(`${nfig} figures for ${figures.length} asked`);
  const axesBytes = 8 * (nx + ny);
  const statusEnd = HEADER_BYTES + axesBytes + 4 * nfig * cells + cells;
  const bordersAt = Math.ceil(statusEnd / 8) * 8;
  const expected = bordersAt + BORDER_BYTES * nborders;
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
  const bytes = new Uint8Array(buffer);
  const name = (at: number) => {
    const raw = bytes.subarray(at, at + NAME_BYTES);
    const end = raw.indexOf(0);
    return String.fromCharCode(...(end < 0 ? raw : raw.subarray(0, end)));
  };
  const borders = Array.from({ length: nborders }, (_, i): GridBorder => {
    const at = bordersAt + BORDER_BYTES * i;
    const kind = BORDER_KINDS[view.getUint8(at + 24)];
    const quantity = QUANTITIES[view.getUint8(at + 25)];
    if (kind === undefined || quantity === undefined) fail('a border of no known kind');
    return {
      kind,
      quantity,
      at: view.getFloat64(at, true),
      from: view.getFloat64(at + 8, true),
      to: view.getFloat64(at + 16, true),
      below: name(at + 32),
      above: name(at + 40),
    };
  });
  return { x, y, figures: decoded, status, borders };
}
