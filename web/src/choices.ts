// SPDX-License-Identifier: MIT
// The choices of the measurement settings, typed by the values the service takes, and the
// quantities' unit spellings.
import pelkarImage from './assets/images/pelkar.png';
import quorinImage from './assets/images/quorin.png';
import type { Bias, Device, Mode, SourceImpedance, Speed } from './bridge';
import type { Choice } from './components/dropdown/dropdown';
import { numberRow } from './description';

export const DEVICES: readonly Choice<Device>[] = [
  { value: 'PELKAR', label: 'PELKAR', image: pelkarImage },
  { value: 'QUORIN', label: 'QUORIN', image: quorinImage },
];
export const SOURCES: readonly Choice<SourceImpedance>[] = [
  { value: '10R', label: '10 Ω' },
  { value: '100R', label: '100 Ω' },
];
export const MODES: readonly Choice<Mode>[] = [
  { value: 'AC', label: 'AC' },
  { value: 'RDC', label: 'DC resistance' },
];
export const SPEEDS: readonly Choice<Speed>[] = [
  { value: 'slow', label: 'Slow' },
  { value: 'medium', label: 'Medium' },
  { value: 'fast', label: 'Fast' },
];
export const BIASES: readonly Choice<Bias>[] = [
  { value: 'Off', label: 'Off' },
  { value: 'Voltage', label: 'Voltage bias' },
  { value: 'Current', label: 'Current bias' },
];

/** The label of a value among its choices (the value itself if it is not among them). */
export function labelOf<T extends string>(options: readonly Choice<T>[], value: T): string {
  return options.find((c) => c.value === value)?.label ?? value;
}

/** The spellings each number setting's field takes after its number, the symbol first. */
export const OHM_UNITS = [...numberRow('imp').spellings];
export const HERTZ_UNITS = [...numberRow('freq').spellings];
export const VOLT_UNITS = [...numberRow('test_volt').spellings];
export const CELSIUS_UNITS = [...numberRow('temperature').spellings];

/** Absolute zero, degrees Celsius: no ambient temperature is colder (the temperature's span). */
export const ABSOLUTE_ZERO: number = numberRow('temperature').min;
export const BELOW_ABSOLUTE_ZERO = `Below absolute zero (${ABSOLUTE_ZERO} °C): no temperature is that low`;

/** The one unit of a part's value and of its reading, and the quantity it is, by the part's kind. */
export const PART_UNITS = {
  cap: { unit: 'F', quantity: 'capacitance' },
  ind: { unit: 'H', quantity: 'inductance' },
} as const;
