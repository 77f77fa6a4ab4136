// SPDX-License-Identifier: MIT
// CSV as the page writes it: every cell a text that a spreadsheet shows as that text.

const PLAIN_NUMBER = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/**
 * One CSV cell holding `text`. A text that a spreadsheet would run as a formula (one beginning
 * with =, +, -, @, a tab or a carriage return, and not a plain number such as -40) gains a
 * leading apostrophe; the cell goes in double quotes when it holds a comma, a quote or a line
 * break.
 */
export function csvCell(text: string): string {
  const guarded = /^[=+\-@\t\r]/.test(text) && !PLAIN_NUMBER.test(text) ? `'${text}` : text;
  return /[",\r\n]/.test(guarded) ? `"${guarded.replace(/"/g, '""')}"` : guarded;
}

/** Rows of cells as CSV text, each line ended by CR LF. */
export function csvText(rows: ReadonlyArray<readonly string[]>): string {
  return rows.map((row) => `${row.map(csvCell).join(',')}\r\n`).join('');
}
