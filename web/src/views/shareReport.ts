// SPDX-License-Identifier: MIT
// A tab's report as plain data, and its forms to keep: text for the clipboard, CSV and JSON.
import { BIASES, DEVICES, MODES, SOURCES, SPEEDS, labelOf } from '../choices';
import { csvText } from '../csv';
import { type NumericSetting, type SettingName, SETTINGS, numberRow } from '../description';
import { ohms } from '../format';
import { VERSION } from '../generated/description';
import type { Choices, Point, SettingsStore } from '../settings';
import { formatValue } from './componentFormat';

/** Everything a report holds, as plain data. */
export interface Report {
  title: string;
  settings: Array<[string, string]>;
  figures: Array<[string, string]>;
  verdict: string;
  quantities: Array<[string, string, string]>;
  /** The title of the quantities' section, where they are not a part's quantities. */
  quantitiesTitle?: string;
  tolerance: Array<[string, string]>;
  /** How the accuracy came about: the steps of the composition with their numbers. */
  breakdown: Array<[string, string]>;
  notes: string[];
  /** The title of the printed charts' section. */
  chartsTitle?: string;
  /** When and by which version of the program the report was made. */
  made?: Made;
}

export interface Made {
  /** ISO 8601, local time with its offset: "2027-01-03T12:04+01:00". */
  date: string;
  version: string;
}

/** Now, and this program's version. */
export function madeNow(now = new Date()): Made {
  const two = (n: number) => String(Math.abs(n)).padStart(2, '0');
  const offset = -now.getTimezoneOffset();
  const date =
    `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}` +
    `T${two(now.getHours())}:${two(now.getMinutes())}` +
    `${offset < 0 ? '-' : '+'}${two(Math.trunc(offset / 60))}:${two(offset % 60)}`;
  return { date, version: VERSION };
}

export function madeText(m: Made): string {
  return `Made ${m.date} by lcr-accuracy ${m.version}`;
}

// What a report calls each setting, in the settings' own order.
const SETTING_LABELS: Record<SettingName, string> = {
  device: 'Model',
  src_imp: 'Source impedance',
  imp: 'Impedance |Z|',
  freq: 'Frequency',
  test_volt: 'Test signal level',
  speed: 'Speed',
  cable: 'Cable',
  bias: 'DC bias',
  mode: 'Mode',
  temperature: 'Ambient temperature',
};

/**
 * The settings as a report's rows, in the settings' order without those of `omit`: each number
 * as `number` gives it, or as its text where it does not read (an invalid field).
 */
export function settingsRows(
  c: Readonly<Choices>,
  number: (key: NumericSetting) => { value: number | null; text: string },
  omit: readonly SettingName[] = [],
): Array<[string, string]> {
  const numberText = (key: NumericSetting): string => {
    const { value, text } = number(key);
    const unit = numberRow(key).unit;
    if (value === null) return `${text} ${unit}`;
    switch (key) {
      case 'imp':
        return ohms(value);
      case 'temperature':
        return `${text} ${unit}`;
      default:
        return formatValue(value, unit, 6);
    }
  };
  const text = (key: SettingName): string => {
    switch (key) {
      case 'device':
        return labelOf(DEVICES, c.device);
      case 'src_imp':
        return labelOf(SOURCES, c.src_imp);
      case 'speed':
        return labelOf(SPEEDS, c.speed);
      case 'cable':
        return c.cable === '1m' ? '1 m' : 'none';
      case 'bias':
        return labelOf(BIASES, c.bias);
      case 'mode':
        return labelOf(MODES, c.mode);
      default:
        return numberText(key);
    }
  };
  return SETTINGS.filter((s) => !omit.includes(s.name)).map((s): [string, string] => [
    s.name === 'imp' && c.mode === 'RDC' ? 'Resistance' : SETTING_LABELS[s.name],
    text(s.name),
  ]);
}

/** The settings of one point, all ten. */
export function pointSettingsRows(p: Point): Array<[string, string]> {
  return settingsRows(p, (key) => ({ value: p[key], text: String(p[key]) }));
}

/** The shared settings of a part's AC measurement (the part gives the impedance). */
export function acSettingsRows(store: SettingsStore): Array<[string, string]> {
  return settingsRows(
    { ...store.choices, mode: 'AC' },
    (key) => ({ value: store.number(key), text: store.text(key) }),
    ['imp'],
  );
}

export function reportText(r: Report): string {
  const block = (title: string, rows: ReadonlyArray<readonly string[]>) =>
    rows.length === 0 ? [] : [title, ...rows.map((row) => `  ${row.join('  ')}`), ''];
  return [
    r.title,
    ...(r.made ? [madeText(r.made)] : []),
    '',
    ...block('Settings', r.settings),
    `Verdict: ${r.verdict}`,
    '',
    ...block('Figures', r.figures),
    ...block(r.quantitiesTitle ?? 'Quantities (nominal, true value)', r.quantities),
    ...block('Tolerance', r.tolerance),
    ...block('How the accuracy is calculated', r.breakdown),
    ...r.notes,
  ]
    .join('\n')
    .trimEnd()
    .concat('\n');
}

/** The report as CSV: section, name, value (and the interval for quantities). */
export function reportCsv(r: Report): string {
  const rows: string[][] = [['section', 'name', 'value', 'true value']];
  if (r.made) {
    rows.push(['report', 'date', r.made.date, ''], ['report', 'version', r.made.version, '']);
  }
  for (const [name, value] of r.settings) rows.push(['settings', name, value, '']);
  rows.push(['verdict', 'verdict', r.verdict, '']);
  for (const [name, value] of r.figures) rows.push(['figures', name, value, '']);
  for (const [name, nominal, interval] of r.quantities) {
    rows.push(['quantities', name, nominal, interval]);
  }
  for (const [name, value] of r.tolerance) rows.push(['tolerance', name, value, '']);
  for (const [name, value] of r.breakdown) rows.push(['breakdown', name, value, '']);
  for (const note of r.notes) rows.push(['notes', '', note, '']);
  return csvText(rows);
}

/** The report and the service's own answer, as JSON. */
export function reportJson(r: Report, answer: unknown): string {
  return `${JSON.stringify({ report: r, answer }, null, 2)}\n`;
}
