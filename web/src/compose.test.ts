// SPDX-License-Identifier: MIT
import { beforeEach, describe, expect, it, vi } from 'vitest';

import * as bridge from './bridge';
import { assess, failureText, measurementRanges } from './compose';
import { OUTSIDE_ASSESSMENT } from './testAssessments';
import { WORKED_ASSESSMENT } from './testAssessments';
import type { Point } from './settings';

vi.mock('./bridge', async (importOriginal) => {
  const actual = await importOriginal<typeof bridge>();
  return {
    ...actual,
    assessment: vi.fn(),
    calc_imp_cap: vi.fn(),
    calc_imp_ind: vi.fn(),
    calc_back_cap: vi.fn(),
    calc_back_ind: vi.fn(),
  };
});

const POINT: Point = {
  device: 'QUORIN',
  src_imp: '100R',
  imp: 500,
  freq: 1e4,
  test_volt: 0.5,
  speed: 'medium',
  cable: '1m',
  bias: 'Voltage',
  mode: 'AC',
  temperature: 35,
};

beforeEach(() => vi.resetAllMocks());

describe('assess', () => {
  it('sends the ten settings in order and reads the answer', async () => {
    vi.mocked(bridge.assessment).mockResolvedValue(WORKED_ASSESSMENT);
    const answer = await assess(POINT);
    expect(answer.verdict).toBe('guaranteed');
    expect(answer.result).toEqual({ defined: true, ...WORKED_ASSESSMENT.result });
    expect(bridge.assessment).toHaveBeenCalledWith(
      'QUORIN',
      '100R',
      500,
      1e4,
      0.5,
      'medium',
      '1m',
      'Voltage',
      'AC',
      35,
    );
  });
});

describe('failureText', () => {
  it('tells a division by zero in words', () => {
    const zero = new bridge.BridgeError('zero_division', 'float division by zero');
    expect(failureText(zero)).toBe(
      'A division by zero: the value and the frequency must not be 0 (float division by zero)',
    );
    expect(failureText(new bridge.BridgeError('value', 'bad'))).toBe('bad');
  });
});

describe('measurementRanges', () => {
  // Ranges of a made-up instrument: borders at 1 Ω, 100 Ω and 10 kΩ, nothing beyond 1 MΩ.
  const RANGES = [
    { name: 'A', low: 0.01, high: 1 },
    { name: 'B', low: 1, high: 100 },
    { name: 'C', low: 100, high: 1e4 },
    { name: 'D', low: 1e4, high: 1e6 },
  ];
  function stubRanges() {
    vi.mocked(bridge.assessment).mockImplementation(async (...args) => {
      const imp = args[2];
      // Each border belongs to the range below it.
      const range =
        RANGES.find((r) => imp > r.low && imp <= r.high) ?? (imp === 0.01 ? RANGES[0] : undefined);
      if (!range) return OUTSIDE_ASSESSMENT;
      return {
        ...WORKED_ASSESSMENT,
        breakdown: { ...WORKED_ASSESSMENT.breakdown, measurement_range: range },
      };
    });
  }

  it('walks from the point to both ends, low to high', async () => {
    stubRanges();
    await expect(measurementRanges({ ...POINT, imp: 500 })).resolves.toEqual(RANGES);
    // The point's settings stay; only |Z| moves.
    const calls = vi.mocked(bridge.assessment).mock.calls;
    expect(calls.every((c) => c[0] === 'QUORIN' && c[3] === 1e4)).toBe(true);
  });

  it('stops at the end of the span asked for', async () => {
    stubRanges();
    const ranges = await measurementRanges({ ...POINT, imp: 50 }, [0.5, 200]);
    expect(ranges.map((r) => r.name)).toEqual(['A', 'B', 'C']);
  });

  it('starts where there is a statement when the point has none', async () => {
    stubRanges();
    await expect(measurementRanges({ ...POINT, imp: 1e8 })).resolves.toEqual(RANGES);
  });

  it('has no ranges where nothing at this frequency has a statement', async () => {
    vi.mocked(bridge.assessment).mockResolvedValue(OUTSIDE_ASSESSMENT);
    await expect(measurementRanges(POINT)).resolves.toEqual([]);
  });
});
