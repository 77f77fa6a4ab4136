// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import type { Grid } from '../grid';
import { MAP_FIGURE_CHOICES } from '../map/mapFrame';
import { SettingsStore } from '../settings';
import { mapTable, summaryText } from './mapPanelText';

// The markup of a template, its values written in place.
function markup(t: unknown): string {
  if (Array.isArray(t)) return t.map(markup).join('');
  if (t !== null && typeof t === 'object' && 'strings' in t && 'values' in t) {
    const { strings, values } = t as { strings: readonly string[]; values: readonly unknown[] };
    return strings.reduce(
      (out, s, i) => out + s + (i < values.length ? markup(values[i]) : ''),
      '',
    );
  }
  return String(t ?? '');
}

// The table's rows, each a list of its cells' texts (header cells included).
function rows(t: unknown): string[][] {
  return [...markup(t).matchAll(/<tr>([\s\S]*?)<\/tr>/g)].map((row) =>
    [...(row[1] ?? '').matchAll(/<t[hd][^>]*>([\s\S]*?)<\/t[hd]>/g)].map((c) =>
      (c[1] ?? '').replace(/\s+/g, ' ').trim(),
    ),
  );
}

const [ABS, PHASE] = MAP_FIGURE_CHOICES;

// Three frequencies by two |Z|, cell = iy * 3 + ix; the status bytes in the service's order
// (guaranteed, no guarantee, level not permitted, beyond meaning, outside).
function decades(): Grid {
  return {
    x: Float64Array.from([1e5, 1e6, 1e7]),
    y: Float64Array.from([10, 1000]),
    figures: {
      abs_acc: Float32Array.from([0.332, 0.719, NaN, 0.18, 2.339, 10.127]),
      abs_pha: Float32Array.from([0.19, 0.41, NaN, 0.1, 1.34, 5.738]),
    },
    status: Uint8Array.from([0, 2, 4, 0, 1, 0]),
    borders: [],
  };
}

describe('the map as a table', () => {
  it('reads every cell at its own point, the highest |Z| on top', () => {
    expect(rows(mapTable(decades(), ABS!))).toEqual([
      ['|Z| \\ f', '100 kHz', '1 MHz', '10 MHz'],
      ['1 kΩ', '0.18', '2.34*', '10.1'],
      ['10 Ω', '0.332', '0.719†', '—'],
    ]);
  });

  it('shows the figure chosen, and no statement where a cell has no figure', () => {
    const g = decades();
    g.status[3] = 3; // beyond meaning: the figure stands
    g.figures.abs_pha![5] = NaN; // a guaranteed cell without the figure reads as none
    expect(rows(mapTable(g, PHASE!)).slice(1)).toEqual([
      ['1 kΩ', '0.1', '1.34*', '—'],
      ['10 Ω', '0.19', '0.41†', '—'],
    ]);
  });
});

describe('the map summary', () => {
  it('names the spans of the grid it answers for', () => {
    const text = (g: Grid) => summaryText(g, new SettingsStore(0), ABS!, () => null);
    const g = decades();
    expect(text(g)).toMatch(
      /^Absolute impedance accuracy over \|Z\| from 10 Ω to 1 kΩ and frequency from 100 kHz to 10 MHz for QUORIN, /,
    );
    g.x = Float64Array.from([1, 2e7]);
    g.y = Float64Array.from([1e-3, 1e9]);
    expect(text(g)).toContain('over |Z| from 1 mΩ to 1 GΩ and frequency from 1 Hz to 20 MHz for');
  });
});
