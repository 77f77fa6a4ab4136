// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { readAssessment } from './assessment';
import { breakdownSteps } from './breakdown';
import { WORKED_ASSESSMENT } from './testAssessments';

describe('breakdownSteps', () => {
  it('writes the worked example as the formula with its numbers', () => {
    const b = readAssessment(WORKED_ASSESSMENT).breakdown!;
    expect(Object.fromEntries(breakdownSteps(b, 500))).toEqual({
      'Accuracy row': 'J of the 100 Ω source table (main row): 0.05 %',
      'Basic accuracy A': '0.05 % + 0.0001 % correction = 0.0501 %',
      'Impedance measurement accuracy':
        'A × Ksl × Kms × Kcl × Kb × Kt × Kf = 0.0501 % × 3 × 1 × 1.2 × 1.05 × 7.8876 × 1 = 1.4924 % → ± 1.492 %',
      'Absolute impedance accuracy':
        '1.4924 % + 0.03 % calibration (range 1k, 100 Ω to 1 kΩ) = 1.5224 % → ± 1.522 %',
      'Phase measurement accuracy': '1.4924 % × 180/π ÷ 100 = 0.85507 ° → ± 0.85510 °',
      'Absolute phase accuracy': '0.85507 ° + 0.025 ° calibration = 0.88007 ° → ± 0.880 °',
      'Absolute D accuracy': 'tan(0.88007 °) = 0.015361 → ± 0.01536',
      'Impedance limits': '500 Ω × (1 ∓ 1.5224 %) = 492.388 Ω … 507.612 Ω',
    });
  });

  it("writes the service's text instead of a figure, even where the numbers look ordinary", () => {
    const instead = {
      pha_acc: 'not meaningful',
      abs_pha: 'not meaningful',
      abs_d: 'not meaningful',
    };
    const steps = Object.fromEntries(
      breakdownSteps(readAssessment(WORKED_ASSESSMENT).breakdown!, 500, instead),
    );
    expect(steps['Phase measurement accuracy']).toMatch(/→ not meaningful$/);
    expect(steps['Absolute phase accuracy']).toMatch(/→ not meaningful$/);
    expect(steps['Absolute D accuracy']).toMatch(/→ not meaningful$/);
    expect(steps['Absolute impedance accuracy']).toMatch(/→ ± 1\.522 %$/);
  });

  it('leaves out the accuracy row in DC resistance mode', () => {
    const b = readAssessment({
      ...WORKED_ASSESSMENT,
      breakdown: { ...WORKED_ASSESSMENT.breakdown, mode: 'RDC', accuracy_range: null },
    }).breakdown!;
    expect(breakdownSteps(b, 500).map(([step]) => step)).not.toContain('Accuracy row');
  });
});
