// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { csvCell, csvText } from './csv';

/** A strict RFC 4180 reader of one record, to read back what the page writes. */
function readRecord(line: string): string[] {
  const cells: string[] = [];
  let i = 0;
  for (;;) {
    let cell = '';
    if (line[i] === '"') {
      for (i += 1; ; i += 1) {
        if (i >= line.length) throw new Error('unclosed quote');
        if (line[i] === '"') {
          if (line[i + 1] !== '"') break;
          i += 1;
        }
        cell += line[i];
      }
      i += 1;
    } else {
      while (i < line.length && line[i] !== ',') {
        if (line[i] === '"') throw new Error('stray quote');
        cell += line[i];
        i += 1;
      }
    }
    cells.push(cell);
    if (i >= line.length) return cells;
    if (line[i] !== ',') throw new Error('text after a closing quote');
    i += 1;
  }
}

describe('csvCell', () => {
  it.each([
    ['=1+2', "'=1+2"],
    ['@SUM(1+1)*cmd|x V', "'@SUM(1+1)*cmd|x V"],
    ["+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"],
    ['-2+3', "'-2+3"],
    ['=HYPERLINK("http://x","y")', `"'=HYPERLINK(""http://x"",""y"")"`],
    ['\tx', "'\tx"],
    ['\r=1', `"'\r=1"`],
    ['-40 °C', "'-40 °C"],
    ['-', "'-"],
    ['-40', '-40'],
    ['+1.5e3', '+1.5e3'],
    ['-.5', '-.5'],
    ['10 nF', '10 nF'],
    ['a, "b"', '"a, ""b"""'],
    ['', ''],
  ])('writes %j as %j', (text, cell) => {
    expect(csvCell(text)).toBe(cell);
  });

  it('reads back as the same text, a formula only behind its apostrophe', () => {
    const texts = ['=cmd|x', '@A1', '+x', '-x', '-3', 'a\nb', '"q"', '\t', '\r\n', "'=x", 'é,€'];
    const written = csvText([texts]);
    expect(written.endsWith('\r\n')).toBe(true);
    const read = readRecord(written.slice(0, -2));
    expect(read.length).toBe(texts.length);
    read.forEach((cell, k) => {
      const text = texts[k] ?? '';
      expect([text, `'${text}`]).toContain(cell);
      expect(/^[=+\-@\t\r]/.test(cell) && !/^-?\d+$/.test(cell)).toBe(false);
    });
  });

  // A figure the page has no number for is an empty cell, so that a spreadsheet or pandas reads
  // the column as numbers.
  it.each([
    [Number.NaN, ''],
    [Number.POSITIVE_INFINITY, ''],
    [undefined, ''],
    [null, ''],
    ['undefined', ''],
    ['NaN', ''],
    [0.00194, '0.00194'],
    [-40, '-40'],
  ])('writes %s as %j', (value, cell) => {
    expect(csvCell(value)).toBe(cell);
    expect(csvText([['x', value]])).toBe(`x,${cell}\r\n`);
  });
});
