// SPDX-License-Identifier: MIT
// The assessment's breakdown as the steps of the formula with their numbers.
import { type Breakdown, FACTOR_KEYS } from './assessment';
import {
  FIGURE_NAMES,
  type Instead,
  figureText,
  impedanceLimits,
  ohms,
  significant,
} from './format';

const TABLE_NAMES: Record<string, string> = {
  accuracy_ranges_100R: 'the 100 Ω source table',
  accuracy_ranges_10R: 'the 10 Ω source table',
};
const ROW_CLASSES = {
  main: 'main row',
  generous: 'generous row',
  no_guarantee: 'no-guarantee row',
};

/** The steps of the breakdown, as label and formula text: also the text a test reads. */
export function breakdownSteps(
  b: Breakdown,
  imp: number,
  instead: Instead = {},
): Array<[string, string]> {
  const u = b.unrounded;
  const r = b.rounded;
  const pct = (v: number) => `${significant(v)} %`;
  const deg = (v: number) => `${significant(v)} °`;
  const basic = b.basic_accuracy;
  const steps: Array<[string, string]> = [];
  if (b.accuracy_range) {
    const row = b.accuracy_range;
    steps.push([
      'Accuracy row',
      `${row.name} of ${TABLE_NAMES[row.table] ?? row.table} (${ROW_CLASSES[row.class]}): ${pct(row.figure)}`,
    ]);
  }
  steps.push([
    'Basic accuracy A',
    `${pct(basic.figure)} + ${pct(basic.correction)} correction = ${pct(basic.value)}`,
  ]);
  steps.push([
    FIGURE_NAMES.imp_acc,
    `A × ${FACTOR_KEYS.join(' × ')} = ${pct(basic.value)} × ${FACTOR_KEYS.map((k) =>
      significant(b.factors[k]),
    ).join(' × ')} = ${pct(u.imp_acc)} → ${figureText('imp_acc', r.imp_acc, instead.imp_acc)}`,
  ]);
  const range = b.measurement_range;
  steps.push([
    FIGURE_NAMES.abs_acc,
    `${pct(u.imp_acc)} + ${pct(b.calibration.impedance)} calibration (range ${range.name}, ${ohms(range.low)} to ${ohms(range.high)}) = ${pct(u.abs_acc)} → ${figureText('abs_acc', r.abs_acc, instead.abs_acc)}`,
  ]);
  steps.push([
    FIGURE_NAMES.pha_acc,
    `${pct(u.imp_acc)} × 180/π ÷ 100 = ${deg(u.pha_acc)} → ${figureText('pha_acc', r.pha_acc, instead.pha_acc)}`,
  ]);
  steps.push([
    FIGURE_NAMES.abs_pha,
    `${deg(u.pha_acc)} + ${deg(b.calibration.phase)} calibration = ${deg(u.abs_pha)} → ${figureText('abs_pha', r.abs_pha, instead.abs_pha)}`,
  ]);
  steps.push([
    FIGURE_NAMES.abs_d,
    `tan(${deg(u.abs_pha)}) = ${significant(u.abs_d)} → ${figureText('abs_d', r.abs_d, instead.abs_d)}`,
  ]);
  steps.push([
    'Impedance limits',
    `${ohms(imp)} × (1 ∓ ${pct(u.abs_acc)}) = ${impedanceLimits(r, imp, instead.lower)}`,
  ]);
  return steps;
}
