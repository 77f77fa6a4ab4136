// SPDX-License-Identifier: MIT
// CSV as the page writes it: every cell a text that a spreadsheet shows as that text.

const PLAIN_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A value a row may hold: a text as shown, or a number (or nothing) written as data. */
export type CsvValue = string | number | null | undefined;

/** What a value is as a cell's text: a number that is none (NaN, infinite), a missing value and
 * the texts a missing one turns into ("undefined", "NaN", "null") are an empty cell, never words
 * in a column of numbers. */
function textOf(value: CsvValue): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  return value === 'undefined' || value === 'NaN' || value === 'null' ? '' : value;
}

/**
 * One CSV cell holding `value`. A text that a spreadsheet would run as a formula (one beginning
 * with =, +, -, @, a tab or a carriage return, and not a plain number such as -40) gains a
 * leading apostrophe; the cell goes in double quotes when it holds a comma, a quote or a line
 * break.
 */
export function csvCell(value: CsvValue): string {
  const text = textOf(value);
  const guarded = /^[=+\-@\t\r]/.test(text) && !PLAIN_NUMBER.test(text) ? `'${text}` : text;
  return /[",\r\n]/.test(guarded) ? `"${guarded.replace(/"/g, '""')}"` : guarded;
}

/** Rows of cells as CSV text, each line ended by CR LF. */
export function csvText(rows: ReadonlyArray<readonly CsvValue[]>): string {
  return rows.map((row) => `${row.map(csvCell).join(',')}\r\n`).join('');
}
