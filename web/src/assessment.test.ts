// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { readAssessment } from './assessment';
import { OUTSIDE_ASSESSMENT, WORKED_ASSESSMENT } from './testAssessments';

describe('readAssessment', () => {
  it('reads the verdict, the record and the breakdown', () => {
    const a = readAssessment(WORKED_ASSESSMENT);
    expect(a.verdict).toBe('guaranteed');
    expect(a.result).toEqual({ defined: true, ...WORKED_ASSESSMENT.result });
    expect(a.permitted_level).toEqual({ min: 0.01, max: 10 });
    expect(a.breakdown?.accuracy_range).toEqual(WORKED_ASSESSMENT.breakdown.accuracy_range);
    expect(a.breakdown?.factors.Kt).toBe(7.8876);
  });

  it('reads an outside point: the failure record, reasons, no breakdown', () => {
    expect(readAssessment(OUTSIDE_ASSESSMENT)).toEqual({
      verdict: 'outside',
      reasons: OUTSIDE_ASSESSMENT.reasons,
      permitted_level: null,
      at_setting: OUTSIDE_ASSESSMENT.at_setting,
      result: { defined: false },
      instead: {},
      breakdown: null,
    });
  });

  it('takes a DC resistance breakdown without an accuracy row', () => {
    const rdc = {
      ...WORKED_ASSESSMENT,
      breakdown: { ...WORKED_ASSESSMENT.breakdown, mode: 'RDC', accuracy_range: null },
    };
    expect(readAssessment(rdc).breakdown?.accuracy_range).toBeNull();
  });

  it.each([
    {
      name: 'an unknown verdict',
      answer: { ...WORKED_ASSESSMENT, verdict: 'fine' },
      what: 'verdict',
    },
    {
      name: 'reasons that are not a list',
      answer: { ...WORKED_ASSESSMENT, reasons: 'x' },
      what: 'reasons',
    },
    {
      name: 'a reason that is not text',
      answer: { ...WORKED_ASSESSMENT, reasons: [3] },
      what: 'reason',
    },
    {
      name: 'figures with the outside verdict',
      answer: { ...WORKED_ASSESSMENT, verdict: 'outside' },
      what: 'record for the verdict',
    },
    {
      name: 'the failure record with a verdict that has figures',
      answer: { ...OUTSIDE_ASSESSMENT, verdict: 'no_guarantee' },
      what: 'record for the verdict',
    },
    {
      name: 'a factor missing',
      answer: {
        ...WORKED_ASSESSMENT,
        breakdown: { ...WORKED_ASSESSMENT.breakdown, factors: { Ksl: 3 } },
      },
      what: 'factor Kms',
    },
    {
      name: 'a text instead of a figure that does not exist',
      answer: { ...WORKED_ASSESSMENT, instead: { abs_q: 'not meaningful' } },
      what: 'figure name',
    },
    {
      name: 'a text instead of a figure that is no text',
      answer: { ...WORKED_ASSESSMENT, instead: { abs_d: 0 } },
      what: 'text instead of abs_d',
    },
    {
      name: 'a reason about a setting that does not exist',
      answer: { ...WORKED_ASSESSMENT, at_setting: { voltage: 'too high' } },
      what: 'setting name',
    },
    {
      name: 'a reason about a setting that is no text',
      answer: { ...WORKED_ASSESSMENT, at_setting: { freq: 15e6 } },
      what: 'reason about freq',
    },
    { name: 'no object at all', answer: null, what: 'answer' },
  ])('refuses $name', ({ answer, what }) => {
    expect(() => readAssessment(answer)).toThrow(
      expect.objectContaining({ kind: 'protocol', message: `The assessment has no valid ${what}` }),
    );
  });
});
