// SPDX-License-Identifier: MIT
import { beforeEach, describe, expect, it, vi } from 'vitest';

import * as bridge from './bridge';
import { assess, failureText } from './compose';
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
      ['QUORIN', '100R', 500, 1e4, 0.5, 'medium', '1m', 'Voltage', 'AC', 35],
      undefined,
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
