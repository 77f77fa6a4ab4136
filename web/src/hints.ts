// SPDX-License-Identifier: MIT
// Why a point may lie outside the instrument's specified range: the common causes, told from the
// settings alone, for the page to show beside the failure record.
import type { Device, Mode, SourceImpedance } from './bridge';

/** The settings the hints look at. */
export interface PointSettings {
  device: Device;
  src_imp: SourceImpedance;
  mode: Mode;
  imp: number;
  freq: number;
  test_volt: number;
}

/** Lowest specified test frequency, hertz. */
const MIN_FREQUENCY = 4;
/** Highest specified frequency by source and model at the 100 Ω source, hertz. */
const MAX_FREQUENCY_100R: Record<Device, number> = { PELKAR: 3e5, QUORIN: 1e7 };
const MAX_FREQUENCY_10R = 1e6;
/** Highest specified test signal level, volts. */
const MAX_LEVEL = 10;
/** Impedance span of the AC accuracy tables by source, ohms: [lowest, first beyond]. */
const AC_IMPEDANCE: Record<SourceImpedance, readonly [number, number, string]> = {
  '100R': [0.1, 1e8, 'from 100 mΩ to below 100 MΩ'],
  '10R': [0.01, 100, 'from 10 mΩ to below 100 Ω'],
};
/** Impedance span of the measurement ranges by source, ohms, both ends included. */
const RDC_IMPEDANCE: Record<SourceImpedance, readonly [number, number, string]> = {
  '100R': [0.1, 1e8, 'from 100 mΩ to 100 MΩ'],
  '10R': [0.01, 105, 'from 10 mΩ to 105 Ω'],
};
/** Highest specified DC resistance, ohms. */
const MAX_RDC = 1e8;

const SOURCE_NAME: Record<SourceImpedance, string> = { '100R': '100 Ω', '10R': '10 Ω' };

/**
 * The hints that apply to a point the service answered with the failure record, most specific
 * first; one general hint when none of the common causes applies.
 */
export function outOfRangeHints(p: PointSettings): string[] {
  const hints: string[] = [];
  const source = SOURCE_NAME[p.src_imp];
  if (p.mode === 'AC') {
    if (p.src_imp === '100R' && p.device === 'PELKAR' && p.freq > MAX_FREQUENCY_100R.PELKAR) {
      hints.push('PELKAR is specified up to 300 kHz at the 100 Ω source; QUORIN reaches 10 MHz.');
    } else if (p.src_imp === '100R' && p.freq > MAX_FREQUENCY_100R.QUORIN) {
      hints.push('The 100 Ω source is specified up to 10 MHz.');
    } else if (p.src_imp === '10R' && p.freq > MAX_FREQUENCY_10R) {
      hints.push('The 10 Ω source is specified up to 1 MHz.');
    }
    if (p.freq < MIN_FREQUENCY) hints.push('The instrument is specified from 4 Hz.');
    const [low, beyond, span] = AC_IMPEDANCE[p.src_imp];
    if (p.imp < low || p.imp >= beyond) {
      hints.push(`At the ${source} source the impedance must lie ${span}.`);
    }
  } else {
    if (p.imp > MAX_RDC) hints.push('DC resistance is specified up to 100 MΩ.');
    const [low, high, span] = RDC_IMPEDANCE[p.src_imp];
    if (p.imp < low || (p.imp > high && p.imp <= MAX_RDC)) {
      hints.push(`At the ${source} source the resistance must lie ${span}.`);
    }
  }
  if (p.test_volt === 0) hints.push('A test signal level of 0 V is not specified.');
  if (p.test_volt > MAX_LEVEL) hints.push('The test signal level is specified up to 10 V.');
  if (hints.length === 0) {
    hints.push(
      'This impedance is not specified at this frequency: try another frequency or source.',
    );
  }
  return hints;
}
