// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { newRow, readPart, readReadings, rowArgument } from './budget';

describe('budget rows', () => {
  it('reads each kind into the arguments of budget', () => {
    const readings = { ...newRow('readings'), value: '104.7n, 105.1n; 104.9n' };
    expect(rowArgument(readings, 0)).toEqual({
      name: 'repeatability',
      kind: 'readings',
      readings: [104.7e-9, 105.1e-9, 104.9e-9],
    });
    const compensation = { ...newRow('compensation'), value: '5m', second: '1n' };
    expect(rowArgument(compensation, 1)).toMatchObject({
      short_impedance: 0.005,
      open_admittance: 1e-9,
    });
    const free = {
      ...newRow('free'),
      value: '0.02',
      divisor: '2',
      dof: '10',
      target: 'impedance' as const,
    };
    expect(rowArgument(free, 2)).toMatchObject({
      value: 0.02,
      divisor: 2,
      dof: 10,
      target: 'impedance',
    });
    // An empty ν is infinite: no member.
    expect(rowArgument({ ...free, dof: '' }, 2)).not.toHaveProperty('dof');
  });

  it('names the row and the field that does not read', () => {
    expect(rowArgument({ ...newRow('free'), name: 'ref', value: 'x' }, 2)).toMatch(
      /^Row 3 \(ref\), the value: /,
    );
    expect(readReadings('1, 2, two')).toMatch(/^a reading: /);
  });
});

describe('the part', () => {
  it('takes its kind from the unit', () => {
    expect(readPart('104.9 nF')).toEqual({ value: expect.closeTo(104.9e-9, 20), unit: 'F' });
    expect(readPart('10µH')).toEqual({ value: expect.closeTo(10e-6, 20), unit: 'H' });
    expect(readPart('500 ohm')).toEqual({ value: 500, unit: 'Ω' });
    expect(typeof readPart('104.9n')).toBe('string');
  });
});
