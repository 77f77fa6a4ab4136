// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { type PointSettings, outOfRangeHints } from './hints';

const BASE: PointSettings = {
  device: 'QUORIN',
  src_imp: '100R',
  mode: 'AC',
  imp: 500,
  freq: 1e4,
  test_volt: 1,
};

describe('outOfRangeHints', () => {
  it.each([
    {
      name: 'PELKAR above 300 kHz at the 100 Ω source',
      settings: { device: 'PELKAR', freq: 5e5 },
      hints: ['PELKAR is specified up to 300 kHz at the 100 Ω source; QUORIN reaches 10 MHz.'],
    },
    {
      name: 'QUORIN above 10 MHz',
      settings: { freq: 2e7 },
      hints: ['The 100 Ω source is specified up to 10 MHz.'],
    },
    {
      name: 'the 10 Ω source above 1 MHz',
      settings: { src_imp: '10R', imp: 50, freq: 2e6 },
      hints: ['The 10 Ω source is specified up to 1 MHz.'],
    },
    {
      name: 'below 4 Hz',
      settings: { freq: 3.9 },
      hints: ['The instrument is specified from 4 Hz.'],
    },
    {
      name: 'a level of 0 V',
      settings: { test_volt: 0 },
      hints: ['A test signal level of 0 V is not specified.'],
    },
    {
      name: 'a level above 10 V',
      settings: { test_volt: 10.5 },
      hints: ['The test signal level is specified up to 10 V.'],
    },
    {
      name: 'an impedance above the 10 Ω source tables',
      settings: { src_imp: '10R', imp: 200 },
      hints: ['At the 10 Ω source the impedance must lie from 10 mΩ to below 100 Ω.'],
    },
    {
      name: 'an impedance of exactly 100 MΩ in AC',
      settings: { imp: 1e8, freq: 1000 },
      hints: ['At the 100 Ω source the impedance must lie from 100 mΩ to below 100 MΩ.'],
    },
    {
      name: 'DC resistance above 100 MΩ',
      settings: { mode: 'RDC', imp: 1.5e8 },
      hints: ['DC resistance is specified up to 100 MΩ.'],
    },
    {
      name: 'DC resistance above the 10 Ω ranges',
      settings: { mode: 'RDC', src_imp: '10R', imp: 200 },
      hints: ['At the 10 Ω source the resistance must lie from 10 mΩ to 105 Ω.'],
    },
    {
      name: 'two causes at once',
      settings: { device: 'PELKAR', freq: 1e6, test_volt: 0 },
      hints: [
        'PELKAR is specified up to 300 kHz at the 100 Ω source; QUORIN reaches 10 MHz.',
        'A test signal level of 0 V is not specified.',
      ],
    },
    {
      name: 'a gap in the tables',
      settings: { imp: 5e7, freq: 2e6 },
      hints: [
        'This impedance is not specified at this frequency: try another frequency or source.',
      ],
    },
  ] as { name: string; settings: Partial<PointSettings>; hints: string[] }[])(
    '$name',
    ({ settings, hints }) => {
      expect(outOfRangeHints({ ...BASE, ...settings })).toEqual(hints);
    },
  );
});
