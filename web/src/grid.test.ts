// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { decodeGrid } from './grid';

/** A grid answer written byte by byte, as the service lays it out. */
function encode(options: {
  x: number[];
  y: number[];
  figures: number[][];
  status: number[];
  magic?: string;
  version?: number;
  extra?: number;
  borders?: Array<{
    at: number;
    from: number;
    to: number;
    kind: number;
    quantity: number;
    below: string;
    above: string;
  }>;
}): ArrayBuffer {
  const cells = options.status.length;
  const borders = options.borders ?? [];
  const statusEnd =
    24 + 8 * (options.x.length + options.y.length) + 4 * options.figures.length * cells + cells;
  const bordersAt = Math.ceil(statusEnd / 8) * 8;
  const size = bordersAt + 48 * borders.length;
  const buffer = new ArrayBuffer(size + (options.extra ?? 0));
  const view = new DataView(buffer);
  [...(options.magic ?? 'LCRG')].forEach((c, i) => view.setUint8(i, c.charCodeAt(0)));
  view.setUint32(4, options.version ?? 2, true);
  view.setUint32(8, options.x.length, true);
  view.setUint32(12, options.y.length, true);
  view.setUint32(16, options.figures.length, true);
  view.setUint32(20, borders.length, true);
  let at = 24;
  for (const v of [...options.x, ...options.y]) {
    view.setFloat64(at, v, true);
    at += 8;
  }
  for (const figure of options.figures) {
    for (const v of figure) {
      view.setFloat32(at, v, true);
      at += 4;
    }
  }
  for (const s of options.status) view.setUint8(at++, s);
  borders.forEach((b, i) => {
    const o = bordersAt + 48 * i;
    view.setFloat64(o, b.at, true);
    view.setFloat64(o + 8, b.from, true);
    view.setFloat64(o + 16, b.to, true);
    view.setUint8(o + 24, b.kind);
    view.setUint8(o + 25, b.quantity);
    [...b.below].forEach((c, k) => view.setUint8(o + 32 + k, c.charCodeAt(0)));
    [...b.above].forEach((c, k) => view.setUint8(o + 40 + k, c.charCodeAt(0)));
  });
  return buffer;
}

const MAP = {
  x: [100, 1000, 10000],
  y: [1, 10],
  // abs_acc, then abs_pha, cell = iy * nx + ix
  figures: [
    [0.5, 0.25, NaN, 1.5, 2.5, 12],
    [0.3, 0.2, NaN, 0.9, 1.4, 7],
  ],
  status: [0, 1, 4, 2, 3, 0],
};

describe('decodeGrid', () => {
  it('reads the axes, the figures in the order asked and the cell verdicts', () => {
    const grid = decodeGrid(encode(MAP), ['abs_acc', 'abs_pha']);
    expect([...grid.x]).toEqual(MAP.x);
    expect([...grid.y]).toEqual(MAP.y);
    expect([...grid.figures.abs_acc!]).toEqual([0.5, 0.25, NaN, 1.5, 2.5, 12]);
    expect(grid.figures.abs_pha![4]).toBeCloseTo(1.4, 6);
    expect([...grid.status]).toEqual(MAP.status);
  });

  it('reads the borders after the status bytes, from the next multiple of 8', () => {
    const borders = [
      { at: 10, from: 100, to: 10000, kind: 0, quantity: 0, below: '10R', above: '100R' },
      { at: 1e6, from: 0.1, to: 3, kind: 1, quantity: 1, below: 'L', above: '' },
    ];
    const grid = decodeGrid(encode({ ...MAP, borders }), ['abs_acc', 'abs_pha']);
    expect(grid.borders).toEqual([
      {
        kind: 'measurement_range',
        quantity: 'impedance',
        at: 10,
        from: 100,
        to: 10000,
        below: '10R',
        above: '100R',
      },
      {
        kind: 'voltage_row',
        quantity: 'frequency',
        at: 1e6,
        from: 0.1,
        to: 3,
        below: 'L',
        above: '',
      },
    ]);
    expect(() =>
      decodeGrid(encode({ ...MAP, borders: [{ ...borders[0]!, kind: 7 }] }), [
        'abs_acc',
        'abs_pha',
      ]),
    ).toThrow(/no known kind/);
  });

  it('reads the one-axis form, whose cells are the x values', () => {
    const grid = decodeGrid(encode({ x: [1, 2], y: [], figures: [[0.1, 0.2]], status: [0, 4] }), [
      'imp_acc',
    ]);
    expect(grid.y).toHaveLength(0);
    expect(grid.figures.imp_acc).toHaveLength(2);
  });

  it.each([
    { name: 'a wrong magic', buffer: encode({ ...MAP, magic: 'LCRX' }), reason: 'not a grid' },
    { name: 'the first version', buffer: encode({ ...MAP, version: 1 }), reason: 'version 1' },
    { name: 'trailing bytes', buffer: encode({ ...MAP, extra: 3 }), reason: 'bytes where' },
    { name: 'a cut header', buffer: new ArrayBuffer(10), reason: 'too short' },
    {
      name: 'a status beyond the verdicts',
      buffer: encode({ ...MAP, status: [0, 1, 5, 2, 3, 0] }),
      reason: 'cell status',
    },
  ])('refuses $name', ({ buffer, reason }) => {
    expect(() => decodeGrid(buffer, ['abs_acc', 'abs_pha'])).toThrow(
      expect.objectContaining({ kind: 'protocol', message: expect.stringContaining(reason) }),
    );
  });

  it('takes as many values as the service answers: 100 000 along curves, 400 a map axis', () => {
    const curve = (n: number) =>
      encode({
        x: Array.from({ length: n }, (_, i) => i + 1),
        y: [],
        figures: [],
        status: Array(n).fill(0),
      });
    expect(decodeGrid(curve(100_000), []).x).toHaveLength(100_000);
    expect(() => decodeGrid(curve(100_001), [])).toThrow(/100001 × 0 cells/);
    const map = (nx: number, ny: number) =>
      encode({
        x: Array.from({ length: nx }, (_, i) => i + 1),
        y: Array.from({ length: ny }, (_, i) => i + 1),
        figures: [],
        status: Array(nx * ny).fill(0),
      });
    expect(decodeGrid(map(400, 2), []).x).toHaveLength(400);
    expect(() => decodeGrid(map(401, 2), [])).toThrow(/401 × 2 cells/);
    expect(() => decodeGrid(map(2, 401), [])).toThrow(/2 × 401 cells/);
  });

  it('refuses a figure count other than the one asked', () => {
    expect(() => decodeGrid(encode(MAP), ['abs_acc'])).toThrow(/2 figures for 1 asked/);
  });
});
