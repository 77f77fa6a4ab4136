// SPDX-License-Identifier: MIT
import { beforeEach, describe, expect, it, vi } from 'vitest';

import * as bridge from './bridge';
import { accuracyAt, failureText, partAccuracy } from './compose';
import type { Point } from './settings';

vi.mock('./bridge', async (importOriginal) => {
  const actual = await importOriginal<typeof bridge>();
  return {
    ...actual,
    calculation: vi.fn(),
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
const FIGURES = {
  imp_acc: 0.152,
  abs_acc: 0.182,
  abs_pha: 0.112,
  upper: 159.445,
  lower: 158.865,
  pha_acc: 0.087,
  abs_d: 0.002,
};

beforeEach(() => vi.resetAllMocks());

describe('accuracyAt', () => {
  it('sends the ten settings in order and passes the figures on', async () => {
    vi.mocked(bridge.calculation).mockResolvedValue({ defined: true, ...FIGURES });
    await expect(accuracyAt(POINT)).resolves.toEqual({
      defined: true,
      figures: { defined: true, ...FIGURES },
    });
    expect(bridge.calculation).toHaveBeenCalledWith(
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

  it('gives reasons for a point without figures', async () => {
    vi.mocked(bridge.calculation).mockResolvedValue({ defined: false });
    await expect(accuracyAt({ ...POINT, test_volt: 0 })).resolves.toEqual({
      defined: false,
      reasons: ['A test signal level of 0 V is not specified.'],
    });
  });
});

describe('partAccuracy', () => {
  it('takes the reactance as |Z| in AC mode at the part frequency and converts the limits back', async () => {
    vi.mocked(bridge.calc_imp_cap).mockResolvedValue(159.155);
    vi.mocked(bridge.calculation).mockResolvedValue({ defined: true, ...FIGURES });
    vi.mocked(bridge.calc_back_cap).mockResolvedValue({ lower: 1001.827, upper: 998.183 });
    // The settings' own mode and point do not count for the part.
    const rdc: Point = { ...POINT, mode: 'RDC', imp: 7, freq: 7 };
    const answer = await partAccuracy(rdc, {
      kind: 'cap',
      value: 1000,
      unit: 'nF',
      freq: 1000,
    });
    expect(answer).toEqual({
      reactance: 159.155,
      accuracy: { defined: true, figures: { defined: true, ...FIGURES } },
      limits: { lower: 1001.827, upper: 998.183 },
    });
    const [f, farads, unit] = vi.mocked(bridge.calc_imp_cap).mock.calls[0]!;
    expect([f, unit]).toEqual([1000, 'nF']);
    expect(farads).toBeCloseTo(1e-6, 15);
    expect(vi.mocked(bridge.calculation).mock.calls[0]).toEqual([
      'QUORIN',
      '100R',
      159.155,
      1000,
      0.5,
      'medium',
      '1m',
      'Voltage',
      'AC',
      35,
    ]);
    expect(bridge.calc_back_cap).toHaveBeenCalledWith(1000, 158.865, 159.445, 'nF', 0.112);
    expect(bridge.calc_imp_ind).not.toHaveBeenCalled();
  });

  it('uses the inductor operations for an inductor in henries', async () => {
    vi.mocked(bridge.calc_imp_ind).mockResolvedValue(6.283);
    vi.mocked(bridge.calculation).mockResolvedValue({ defined: true, ...FIGURES });
    vi.mocked(bridge.calc_back_ind).mockResolvedValue({ lower: 0.993, upper: 1.007 });
    await partAccuracy(POINT, { kind: 'ind', value: 1, unit: 'mH', freq: 1000 });
    expect(vi.mocked(bridge.calc_imp_ind).mock.calls[0]![1]).toBeCloseTo(1e-3, 15);
    expect(bridge.calc_back_ind).toHaveBeenCalledWith(1000, 158.865, 159.445, 'mH', 0.112);
  });

  it('stops before the limits when the reactance is outside the specified range', async () => {
    vi.mocked(bridge.calc_imp_cap).mockResolvedValue(1e9);
    vi.mocked(bridge.calculation).mockResolvedValue({ defined: false });
    const answer = await partAccuracy(POINT, { kind: 'cap', value: 1, unit: 'pF', freq: 100 });
    expect(answer.reactance).toBe(1e9);
    expect(answer.accuracy.defined).toBe(false);
    expect(answer).not.toHaveProperty('limits');
    expect(bridge.calc_back_cap).not.toHaveBeenCalled();
  });

  it('passes a failing call on, and tells a division by zero in words', async () => {
    const zero = new bridge.BridgeError('zero_division', 'float division by zero');
    vi.mocked(bridge.calc_imp_cap).mockRejectedValue(zero);
    const error = await partAccuracy(POINT, {
      kind: 'cap',
      value: 0,
      unit: 'µF',
      freq: 1000,
    }).catch((e: unknown) => e);
    expect(error).toBe(zero);
    expect(failureText(error)).toBe(
      'A division by zero: the value and the frequency must not be 0 (float division by zero)',
    );
    expect(bridge.calculation).not.toHaveBeenCalled();
  });
});
