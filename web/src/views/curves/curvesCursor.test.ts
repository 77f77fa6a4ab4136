// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import type { Curve } from '../../curves';
import { movedCursor, nearestCurve, nearestIndex, readout } from './curvesCursor';

// Five points, one of each verdict, as a grid's answer gives them.
const CURVE: Curve = {
  x: [1e3, 2e7, 3.16e4, 4.7e5, 1e6],
  y: [0.18, null, null, 12.34567, 2e6],
  verdicts: ['guaranteed', 'outside', 'level_not_permitted', 'no_guarantee', 'beyond_meaning'],
  ranges: ['1K', '', '3R', '30MEG', null],
};

describe('readout', () => {
  it.each([
    [0, 'QUORIN 100 Ω at 1 kHz: ± 0.180 %, guaranteed, range 1 kΩ'],
    // No range holds it: the read-out names none.
    [1, 'QUORIN 100 Ω at 20 MHz: no accuracy statement'],
    [2, 'QUORIN 100 Ω at 31.6 kHz: level not permitted, range 3 Ω'],
    // The service's three decimals, rounded, not cut.
    [3, 'QUORIN 100 Ω at 470 kHz: ± 12.346 %, no guarantee, range 30 MΩ'],
    [4, 'QUORIN 100 Ω at 1 MHz: beyond 10⁶ %, beyond meaning'],
  ])('reads point %i as %j', (index, text) => {
    expect(readout(CURVE, 'QUORIN 100 Ω', index, 'Hz')).toBe(text);
  });
});

describe('nearestCurve', () => {
  const curve = (y: Array<number | null>): Curve => ({
    ...CURVE,
    x: y.map((_, i) => i + 1),
    y,
  });
  // Pixels grow as the figure does: y = 10 · figure.
  const pos = (v: number) => 10 * v;
  const curves = [curve([1, null, 5]), curve([2, 3, 5]), curve([null, null, null])];

  it.each([
    { what: 'the nearest point above', index: 0, top: 18, kept: 0, curve: 1 },
    { what: 'the nearest point below', index: 0, top: 12, kept: 1, curve: 0 },
    { what: 'a curve without a point passed over', index: 1, top: 0, kept: 0, curve: 1 },
    { what: 'coinciding curves keeping the one chosen', index: 2, top: 50, kept: 1, curve: 1 },
    { what: 'coinciding curves keeping the first one', index: 2, top: 50, kept: 0, curve: 0 },
    { what: 'no point at all', index: 3, top: 50, kept: 2, curve: 2 },
  ])('chooses $what', ({ index, top, kept, curve }) => {
    expect(nearestCurve(curves, index, top, pos, kept)).toBe(curve);
  });
});

describe('nearestIndex', () => {
  it('finds the nearest point on a log axis, not a linear one', () => {
    // 50 lies nearer 10 by difference, nearer 100 by ratio; 5 nearer 1, and 10.
    expect(nearestIndex([1, 10, 100], 50)).toBe(2);
    expect(nearestIndex([1, 10, 100], 5)).toBe(1);
    expect(nearestIndex([1, 10, 100], 1e6)).toBe(2);
    expect(nearestIndex([1, 10, 100], 1e-6)).toBe(0);
  });
});

describe('movedCursor', () => {
  const at = { index: 5, curve: 0 };
  it.each([
    ['ArrowRight', false, { index: 6, curve: 0 }],
    ['ArrowLeft', true, { index: 0, curve: 0 }],
    ['ArrowRight', true, { index: 15, curve: 0 }],
    ['Home', false, { index: 0, curve: 0 }],
    ['End', false, { index: 19, curve: 0 }],
    ['ArrowUp', false, { index: 5, curve: 1 }],
    // Down from the first curve turns to the last.
    ['ArrowDown', false, { index: 5, curve: 3 }],
    ['Enter', false, null],
  ] as const)('moves %s (Shift: %s) to %j', (key, shift, to) => {
    expect(movedCursor(at, key, shift, 20, 4)).toEqual(to);
  });

  it('stops at the last point', () => {
    expect(movedCursor({ index: 15, curve: 2 }, 'ArrowRight', true, 20, 4)).toEqual({
      index: 19,
      curve: 2,
    });
  });
});
