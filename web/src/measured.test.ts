// SPDX-License-Identifier: MIT
import { describe, expect, it, vi } from 'vitest';

import * as bridge from './bridge';
import { type Measured, looksLikeLot, pieces, readMeasured } from './measured';
import { histogramOf, nominalOf } from './measuredSeries';
import type { LotData, MeasuredPoint } from './measured';
import type { Point } from './settings';

vi.mock('./bridge', async (importOriginal) => ({
  ...(await importOriginal<typeof bridge>()),
  callJson: vi.fn(),
}));

describe('readMeasured', () => {
  it('sends later pieces after the lines before the data, numbered as in the whole file', async () => {
    // A service that numbers the lines it is sent: prefix lines, then from first_line on.
    vi.mocked(bridge.callJson).mockImplementation(async (_op, args) => {
      const file = args[1] as { text: string; prefix?: string; first_line?: number };
      const prefixLines = (file.prefix ?? '').split('\n').length - 1;
      const first = file.first_line ?? 3;
      const lines = file.text.split('\n').filter(Boolean);
      const data = file.prefix ? lines : lines.slice(2);
      return {
        mapping: null,
        description: '',
        data_line: 3,
        quantities: [],
        error: null,
        points: data.map((l, i) => ({ line: first + i, text: l, prefixLines })),
      };
    });
    const text = `# note\nf,|Z|\n${Array.from({ length: 20000 }, (_, i) => `${i + 1},1\n`).join('')}`;
    const seen: number[] = [];
    const d = await readMeasured(
      {} as Point,
      'a.csv',
      text,
      { kind: 'sweep', map: {}, part: 'none' },
      (s: Measured) => seen.push(s.kind === 'sweep' ? s.points.length : 0),
    );
    const calls = vi.mocked(bridge.callJson).mock.calls;
    expect(calls.length).toBe(pieces(text).length);
    expect(calls.length).toBeGreaterThan(1);
    for (const call of calls.slice(1)) {
      expect((call[1][1] as { prefix: string }).prefix).toBe('# note\nf,|Z|\n');
    }
    if (d.kind !== 'sweep') throw new Error('a sweep');
    expect(d.points.map((p) => p.line)).toEqual(Array.from({ length: 20000 }, (_, i) => i + 3));
    // Shown as it comes: a growing count after each piece but the last.
    expect(seen.length).toBe(calls.length - 1);
    expect(seen).toEqual([...seen].sort((a, b) => a - b));
  });
});

describe('pieces', () => {
  it('splits at whole lines within the budget and loses nothing', () => {
    const text = Array.from({ length: 1000 }, (_, i) => `${i},${i * 2}\n`).join('');
    const all = pieces(text, 1000);
    expect(all.join('')).toBe(text);
    expect(all.length).toBeGreaterThan(5);
    for (const p of all) {
      expect(p.endsWith('\n')).toBe(true);
      expect(JSON.stringify(p).length - 2).toBeLessThanOrEqual(1000);
    }
  });

  it('counts the bytes a line takes in JSON: escapes and UTF-8', () => {
    // A tab and a line break are two bytes each in JSON, µ two in UTF-8: 4 lines of 9 bytes.
    const text = 'a\tµ,1\n'.repeat(4);
    expect(pieces(text, 36)).toHaveLength(1);
    expect(pieces(text, 35)).toHaveLength(2);
  });

  it('keeps a last line without a line break', () => {
    expect(pieces('f,|Z|\n1,2')).toEqual(['f,|Z|\n1,2']);
  });
});

describe('looksLikeLot', () => {
  it.each([
    ['Part;Nominal;Tolerance (%);Reading\n', true],
    ['# comment\nid,nominal,tolerance,reading\n', true],
    ['Frequency (Hz),|Z|,theta\n', false],
    ['f,Cs,nominal\n', false],
  ])('%j is a lot: %s', (text, lot) => expect(looksLikeLot(text)).toBe(lot));
});

describe('nominalOf', () => {
  // 1 µH with 0.5 Ω in series at 1 MHz: X = 2π Ω, worked out by hand.
  const x = 2 * Math.PI;
  const point = {
    frequency: 1e6,
    impedance: Math.hypot(0.5, x),
    theta: (Math.atan2(x, 0.5) * 180) / Math.PI,
  } as MeasuredPoint;
  it.each([
    ['Ls', 1e-6],
    ['Rs', 0.5],
    ['Q', x / 0.5],
    // Parallel: Lp = (R² + X²) / (ωX)
    ['Lp', (0.25 + x * x) / (2 * Math.PI * 1e6 * x)],
  ])('%s', (q, expected) => expect(nominalOf(q, point)).toBeCloseTo(expected, 12));

  it('has no capacitance for an inductive point', () => {
    expect(nominalOf('Cs', point)).toBeNull();
    expect(nominalOf('Cp', point)).toBeNull();
  });
});

describe('histogramOf', () => {
  it('bins every reading and keeps the limits inside its span', () => {
    const parts = [99, 99.5, 100, 100.2, 103].map((r, i) => ({
      line: i + 2,
      id: `C${i}`,
      nominal: 100,
      unit: 'F',
      tolerance: 1,
      reading: r,
      verdict: 'pass' as const,
      acceptance: { lower: 99.2, upper: 100.8 },
      reasons: [],
    }));
    const lot = { kind: 'lot', parts } as unknown as LotData;
    const h = histogramOf(lot, 10);
    expect(h.counts.reduce((a, b) => a + b, 0)).toBe(5);
    expect(h.limits).toEqual({ lower: 99, upper: 101 });
    expect(h.edges[0]).toBeLessThan(99);
    expect(h.edges[10]).toBeGreaterThan(103);
    expect(h.mixed).toBe(false);
  });
});
