// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { SettingsStore } from '../settings';
import { ComponentSettings } from './componentSettings';
import { type Report, componentReport, reportCsv, reportText } from './componentShare';

const REPORT: Report = {
  title: 'Component accuracy report',
  settings: [
    ['Model', 'QUORIN'],
    ['Part', 'Capacitor 10 nF'],
  ],
  figures: [['D accuracy', '± 0.00272']],
  verdict: "Within the instrument's specified range",
  quantities: [['Cp (parallel)', '10 nF', '9.974 … 10.026 nF']],
  tolerance: [],
  breakdown: [['Factors', 'Ksl 1 · Kms 3']],
  notes: ['A note, with a comma and "quotes"'],
};

describe('reportText', () => {
  it('writes each block under its title and leaves out empty ones', () => {
    expect(reportText(REPORT)).toBe(
      [
        'Component accuracy report',
        '',
        'Settings',
        '  Model  QUORIN',
        '  Part  Capacitor 10 nF',
        '',
        "Verdict: Within the instrument's specified range",
        '',
        'Figures',
        '  D accuracy  ± 0.00272',
        '',
        'Quantities (nominal, true value)',
        '  Cp (parallel)  10 nF  9.974 … 10.026 nF',
        '',
        'How the accuracy is calculated',
        '  Factors  Ksl 1 · Kms 3',
        '',
        'A note, with a comma and "quotes"',
        '',
      ].join('\n'),
    );
  });
});

describe('reportCsv', () => {
  it('has one row per line of the report and quotes cells that need it', () => {
    const lines = reportCsv(REPORT).split('\r\n');
    expect(lines[0]).toBe('section,name,value,true value');
    expect(lines).toContain('quantities,Cp (parallel),10 nF,9.974 … 10.026 nF');
    expect(lines).toContain('notes,,"A note, with a comma and ""quotes""",');
    expect(lines.at(-1)).toBe('');
  });

  it('writes typed texts that a spreadsheet would run as formulas as text', () => {
    const store = new SettingsStore(0);
    store.edit('test_volt', '@SUM(1+1)*cmd|x', null, true);
    store.edit('temperature', "+1+cmd|' /C calc'!A0", null, true);
    const fields = new ComponentSettings();
    fields.valueText = '=HYPERLINK("http://x","y")';
    const lines = reportCsv(componentReport(store, fields, { status: 'invalid' })).split('\r\n');
    expect(lines).toContain("settings,Test signal level,'@SUM(1+1)*cmd|x V,");
    expect(lines).toContain("settings,Ambient temperature,'+1+cmd|' /C calc'!A0 °C,");
    expect(lines).toContain('settings,Part,"Capacitor =HYPERLINK(""http://x"",""y"")",');
  });
});
