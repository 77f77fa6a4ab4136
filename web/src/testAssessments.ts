// SPDX-License-Identifier: MIT
// Assessment answers as the service sends them, for the unit tests.
const WORKED_RESULT = {
  imp_acc: 1.492,
  abs_acc: 1.522,
  abs_pha: 0.88,
  upper: 507.612,
  lower: 492.388,
  pha_acc: 0.8551,
  abs_d: 0.01536,
};

/** The worked example: QUORIN, 100 Ω, 500 Ω, 10 kHz, 0.5 V, medium, 1 m, voltage bias, 35 °C. */
export const WORKED_ASSESSMENT = {
  verdict: 'guaranteed',
  reasons: [],
  permitted_level: { min: 0.01, max: 10 },
  at_setting: {},
  result: WORKED_RESULT,
  instead: {},
  breakdown: {
    mode: 'AC',
    accuracy_range: { table: 'accuracy_ranges_100R', name: 'J', figure: 0.05, class: 'main' },
    basic_accuracy: { figure: 0.05, correction: 0.0001, value: 0.0501 },
    factors: { Ksl: 3, Kms: 1, Kcl: 1.2, Kb: 1.05, Kt: 7.8876, Kf: 1 },
    measurement_range: { name: '1k', low: 100, high: 1000 },
    calibration: { impedance: 0.03, phase: 0.025 },
    unrounded: {
      imp_acc: 1.4924,
      abs_acc: 1.5224,
      abs_pha: 0.88007,
      upper: 507.612,
      lower: 492.388,
      pha_acc: 0.85507,
      abs_d: 0.015361,
    },
    rounded: WORKED_RESULT,
  },
};

export const FAILURE_RECORD = Object.fromEntries(
  Object.keys(WORKED_RESULT).map((k) => [k, 'undefined']),
);

export const OUTSIDE_ASSESSMENT = {
  verdict: 'outside',
  reasons: ['PELKAR is specified up to 300 kHz at the 100 Ω source.'],
  permitted_level: null,
  at_setting: { freq: 'PELKAR is specified up to 300 kHz at the 100 Ω source.' },
  result: FAILURE_RECORD,
  instead: {},
  breakdown: null,
};
