// SPDX-License-Identifier: MIT
// A tab's report as plain data, and its forms to keep: text for the clipboard, CSV and JSON.
import { BIASES, DEVICES, MODES, SOURCES, SPEEDS, labelOf } from '../choices';
import { csvText } from '../csv';
import { type NumericSetting, numberRow } from '../description';
import { VERSION } from '../generated/description';
import type { SettingsStore } from '../settings';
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

/** The shared settings of a part's AC measurement, as a report's rows. */
export function acSettingsRows(store: SettingsStore): Array<[string, string]> {
  const c = store.choices;
  const unit = (name: NumericSetting) => numberRow(name).unit;
  return [
    ['Model', labelOf(DEVICES, c.device)],
    ['Source impedance', labelOf(SOURCES, c.src_imp)],
    ['Frequency', formatValue(store.number('freq'), unit('freq'), 6)],
    ['Test signal level', `${store.text('test_volt')} ${unit('test_volt')}`],
    ['Speed', labelOf(SPEEDS, c.speed)],
    ['Cable', c.cable === '1m' ? '1 m' : 'none'],
    ['DC bias', labelOf(BIASES, c.bias)],
    ['Mode', labelOf(MODES, 'AC')],
    ['Ambient temperature', `${store.text('temperature')} ${unit('temperature')}`],
  ];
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
