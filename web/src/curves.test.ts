// SPDX-License-Identifier: MIT
import { describe, expect, it, vi } from 'vitest';

import {
  CURVE_FREQUENCY,
  combinations,
  curveOf,
  frequencyCurve,
  partAxis,
  rangeAt,
  withRange,
} from './curves';
import type { Axis, Grid, GridBorder } from './grid';
import type { Point } from './settings';

/** A log axis's values, spaced here on their own: from · (to / from)^(i / (count - 1)). */
function logSpaced(a: Axis): number[] {
  return Array.from({ length: a.count }, (_, i) =>
    a.count === 1 ? a.from : a.from * (a.to / a.from) ** (i / (a.count - 1)),
  );
}

// An instrument guaranteed at 0.5 % from 4 Hz (inclusive) to 300 kHz, whatever |Z|. Its axes
// are a little off the request's spacing, as only the answer can say where the points are.
vi.mock('./gridCalls', () => ({
  requestGrid: vi.fn(async (_p: unknown, x: Axis, y: Axis | null): Promise<Grid> => {
    const xs = logSpaced(x).map((v) => v * 1.001);
    const rows = y === null ? 1 : y.count;
    const status = new Uint8Array(xs.length * rows);
    status.forEach((_, c) => {
      const f = xs[c % xs.length]!;
      status[c] = f >= 4 && f <= 3e5 ? 0 : 4;
    });
    const abs = Float32Array.from(status, (s) => (s === 0 ? 0.5 : NaN));
    return {
      x: Float64Array.from(xs),
      y: Float64Array.from(y === null ? [] : logSpaced(y)),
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
    const fs = logSpaced(x);
    const zs = logSpaced(partAxis(kind, value, x));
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

  it("has no figure where the cell has none, and each point's verdict", () => {
    const curve = curveOf(grid, (i) => i);
    expect(curve.x).toEqual([1, 10, 100, 1000, 10000]);
    expect(curve.y.map((v) => (v === null ? null : Number(v.toFixed(3))))).toEqual([
      2,
      0.5,
      0.4,
      null,
      0.3,
    ]);
    expect(curve.verdicts).toEqual([
      'guaranteed',
      'guaranteed',
      'no_guarantee',
      'outside',
      'guaranteed',
    ]);
    // One axis: the answer's borders cannot say which range a point at one |Z| is in.
    expect(curve.ranges).toEqual([null, null, null, null, null]);
  });

  it('reads the range of each cell of a diagonal from the borders along |Z|', () => {
    // 3 × 3 cells, |Z| 1, 10, 100 Ω up; the diagonal crosses both borders.
    const map: Grid = {
      x: new Float64Array([10, 100, 1000]),
      y: new Float64Array([1, 10, 100]),
      figures: { abs_acc: new Float32Array(9).fill(0.5) },
      status: new Uint8Array(9),
      borders: [border(3, '3R', '10R'), border(30, '10R', '')],
    };
    const rising = curveOf(map, (i) => i * 3 + i);
    expect(rising.ranges).toEqual(['3R', '10R', '']);
    const falling = curveOf(map, (i) => (2 - i) * 3 + i);
    expect(falling.ranges).toEqual(['', '10R', '3R']);
    // The point's range fills only where the borders said nothing.
    expect(withRange(rising, '1K').ranges).toEqual(['3R', '10R', '']);
    expect(
      withRange(
        curveOf(grid, (i) => i),
        '1K',
      ).ranges,
    ).toEqual(Array(5).fill('1K'));
  });
});

function border(at: number, below: string, above: string, from = 1, to = 1e7): GridBorder {
  return { kind: 'measurement_range', quantity: 'impedance', at, from, to, below, above };
}

describe('rangeAt', () => {
  const borders: GridBorder[] = [
    border(10, '10R', '100R'),
    border(3, '3R', '10R'),
    // Only from 100 kHz up, as a border split along f.
    border(100, '100R', 'B', 1e5, 1e7),
    // Neither a voltage row nor a border along f is one of |Z|'s ranges.
    { ...border(5, 'r1', 'r2'), kind: 'voltage_row' },
    { ...border(20, 'F1', 'F2'), quantity: 'frequency' },
  ];
  it.each([
    [1, 1e3, '3R'],
    [5, 1e3, '10R'],
    [50, 1e3, '100R'],
    [200, 1e3, '100R'],
    [200, 1e6, 'B'],
    [2, 1e8, null],
  ])('reads |Z| = %d Ω at %d Hz as %j', (z, f, name) => {
    expect(rangeAt(borders, z, f)).toBe(name);
  });
});

describe('frequencyCurve', () => {
  it.each(['imp', 'ind', 'cap'] as const)(
    'reads its frequencies from the answer, not from the request (%s)',
    async (kind) => {
      const curve = await frequencyCurve(POINT, kind, kind === 'ind' ? 1e-6 : 1e-9);
      const asked = logSpaced(CURVE_FREQUENCY);
      expect(curve.x).toHaveLength(asked.length);
      curve.x.forEach((f, i) => expect(f / asked[i]!).toBeCloseTo(1.001, 9));
      // 4 Hz and 300 kHz bound the figures wherever the answer puts its points.
      curve.x.forEach((f, i) => expect(curve.y[i] !== null).toBe(f >= 4 && f <= 3e5));
    },
  );
});
