// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { readAssessment } from '../assessment';
import type { Point } from '../settings';
import { OUTSIDE_ASSESSMENT, WORKED_ASSESSMENT } from '../testAssessments';
import { accuracyReport } from './accuracyShare';
import { SettingsStore } from '../settings';
import { acSettingsRows, madeNow, pointSettingsRows, reportCsv, reportText } from './share';

const WORKED: Point = {
  device: 'QUORIN',
  src_imp: '100R',
  imp: 500,
  freq: 10_000,
  test_volt: 0.5,
  speed: 'medium',
  cable: '1m',
  bias: 'Voltage',
  mode: 'AC',
  temperature: 35,
};

describe('accuracyReport', () => {
  it('holds the worked example under the figures’ one name and precision', () => {
    const r = accuracyReport(WORKED, readAssessment(WORKED_ASSESSMENT), false);
    expect(Object.fromEntries(r.figures)).toEqual({
      'Impedance measurement accuracy': '± 1.492 %',
      'Absolute impedance accuracy': '± 1.522 %',
      'Phase measurement accuracy': '± 0.85510 °',
      'Absolute phase accuracy': '± 0.880 °',
      'Absolute D accuracy': '± 0.01536',
      'Impedance limits': '492.388 Ω … 507.612 Ω',
    });
    expect(Object.fromEntries(r.settings)).toMatchObject({
      'Impedance |Z|': '500 Ω',
      Frequency: '10 kHz',
      'Test signal level': '500 mV',
      Mode: 'AC',
    });
    expect(r.verdict).toBe("Within the instrument's specified range");
    // The breakdown's steps end in the same figure texts as the figures.
    expect(Object.fromEntries(r.breakdown)['Absolute D accuracy']).toMatch(/→ ± 0\.01536$/);
    expect(r.notes).toEqual([]);
  });

  it('says so when the figures are for earlier settings, and gives an outside point no figures', () => {
    const outside = readAssessment(OUTSIDE_ASSESSMENT);
    const r = accuracyReport({ ...WORKED, device: 'PELKAR', freq: 500e3 }, outside, true);
    expect(r.figures).toEqual([]);
    expect(r.notes[0]).toMatch(/^Stale/);
    expect(r.notes).toContain(OUTSIDE_ASSESSMENT.reasons[0]);
    expect(reportText(r)).toContain('Verdict: Outside the instrument');
  });
});

describe('settings rows', () => {
  it('name every setting in order, the impedance a resistance in DC mode', () => {
    const rows = pointSettingsRows({ ...WORKED, mode: 'RDC', imp: 4700 });
    expect(rows.map(([name]) => name)).toEqual([
      'Model',
      'Source impedance',
      'Resistance',
      'Frequency',
      'Test signal level',
      'Speed',
      'Cable',
      'DC bias',
      'Mode',
      'Ambient temperature',
    ]);
    expect(Object.fromEntries(rows)).toMatchObject({
      Resistance: '4.7 kΩ',
      Cable: '1 m',
      'DC bias': 'Voltage bias',
      Mode: 'DC resistance',
      'Ambient temperature': '35 °C',
    });
  });

  it('show a field that does not read as its text, and a part’s settings in AC mode', () => {
    const store = new SettingsStore(0);
    store.choose('mode', 'RDC');
    store.edit('test_volt', 'abc', null, true);
    const rows = Object.fromEntries(acSettingsRows(store));
    expect(rows['Test signal level']).toBe('abc V');
    expect(rows.Mode).toBe('AC');
    expect(rows).not.toHaveProperty('Impedance |Z|');
    expect(rows).not.toHaveProperty('Resistance');
  });
});

describe('madeNow', () => {
  it('writes the moment in ISO 8601 with its offset, the same instant read back', () => {
    const now = new Date(2027, 0, 3, 9, 5, 42);
    const made = madeNow(now);
    expect(made.date).toMatch(/^2027-01-03T09:05[+-]\d\d:\d\d$/);
    // Date reads ISO 8601 itself: the text names the same minute.
    expect(new Date(made.date).getTime()).toBe(new Date(2027, 0, 3, 9, 5).getTime());
    expect(made.version).toMatch(/^\d+\.\d+\.\d+/);
  });

  it('puts the date and version in the text and CSV exports', () => {
    const r = {
      ...accuracyReport(WORKED, readAssessment(WORKED_ASSESSMENT), false),
      made: { date: '2027-01-03T09:05+01:00', version: '0.1.0' },
    };
    expect(reportText(r).split('\n')[1]).toBe('Made 2027-01-03T09:05+01:00 by lcr-accuracy 0.1.0');
    expect(reportCsv(r).split('\r\n').slice(1, 3)).toEqual([
      'report,date,2027-01-03T09:05+01:00,',
      'report,version,0.1.0,',
    ]);
  });
});
