// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { looksLikeLot, pieces } from './measured';
import { histogramOf, nominalOf } from './measuredSeries';
import type { LotData, MeasuredPoint } from './measured';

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
