// SPDX-License-Identifier: MIT
import { describe, expect, it, vi } from 'vitest';

import { combinations, curveOf, partAxis } from './curves';
import { type Axis, axisValues } from './grid';
import type { Grid } from './grid';
import type { Point } from './settings';

// An instrument guaranteed at 0.5 % from 4 Hz (inclusive) to 300 kHz, whatever |Z|.
vi.mock('./gridCalls', () => ({
  requestGrid: vi.fn(async (_p: unknown, x: Axis, y: Axis | null): Promise<Grid> => {
    const xs = axisValues(x);
    const rows = y === null ? 1 : y.count;
    const status = new Uint8Array(xs.length * rows);
    status.forEach((_, c) => {
      const f = xs[c % xs.length]!;
      status[c] = f >= 4 && f <= 3e5 ? 0 : 4;
    });
    const abs = Float32Array.from(status, (s) => (s === 0 ? 0.5 : NaN));
    return {
      x: Float64Array.from(xs),
      y: new Float64Array(y === null ? 0 : y.count),
      figures: { abs_acc: abs },
      status,
      borders: [],
    };
  }),
}));

const POINT = {
  device: 'QUORIN',
  src_imp: '100R',
  imp: 50,
  freq: 1e5,
  test_volt: 1,
  speed: 'medium',
  cable: '0m',
  bias: 'Off',
  mode: 'AC',
  temperature: 23,
} satisfies Point;

describe('combinations', () => {
  it('compares both sources and both models, the current settings first', () => {
    expect(combinations(POINT)).toEqual([
      { device: 'QUORIN', src_imp: '100R' },
      { device: 'QUORIN', src_imp: '10R' },
      { device: 'PELKAR', src_imp: '100R' },
      { device: 'PELKAR', src_imp: '10R' },
    ]);
  });
});

describe('partAxis', () => {
  const x = { quantity: 'frequency', from: 10, to: 1e6, count: 11, scale: 'log' } as const;

  it.each([
    { kind: 'ind' as const, value: 1e-6, diagonal: (i: number) => i },
    { kind: 'cap' as const, value: 1e-9, diagonal: (i: number) => 10 - i },
  ])('puts a constant $kind on the diagonal', ({ kind, value, diagonal }) => {
    const fs = axisValues(x);
    const zs = axisValues(partAxis(kind, value, x));
    fs.forEach((f, i) => {
      const z = kind === 'ind' ? 2 * Math.PI * f * value : 1 / (2 * Math.PI * f * value);
      expect(zs[diagonal(i)]! / z).toBeCloseTo(1, 12);
    });
  });
});

describe('curveOf', () => {
  // 5 cells along x: abs_acc with the status of each.
  const grid: Grid = {
    x: new Float64Array([1, 10, 100, 1000, 10000]),
    y: new Float64Array(),
    figures: { abs_acc: new Float32Array([2, 0.5, 0.4, NaN, 0.3]) },
    status: new Uint8Array([0, 0, 1, 4, 0]),
    borders: [],
  };

  it('has no figure where the cell has none, and marks what is not guaranteed', () => {
    const curve = curveOf(grid, 5, (i) => i);
    expect(curve.y.map((v) => (v === null ? null : Number(v.toFixed(3))))).toEqual([
      2,
      0.5,
      0.4,
      null,
      0.3,
    ]);
    expect(curve.guaranteed).toEqual([true, true, false, false, true]);
  });
});
