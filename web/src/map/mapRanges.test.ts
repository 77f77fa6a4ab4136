// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import type { GridBorder } from '../grid';
import type { Frame } from './mapFrame';
import { namesCollide, rangeNames } from './mapRanges';

// |Z| from 1 Ω to 10 kΩ over 400 px: 100 px a decade, 1 Ω at y = 410.
const FRAME: Frame = { left: 50, top: 10, width: 300, height: 400, x: [0, 7], y: [0, 4] };
const yAt = (ohms: number) => 410 - 100 * Math.log10(ohms);

const border = (at: number, below: string, above: string): GridBorder => ({
  kind: 'measurement_range',
  quantity: 'impedance',
  at,
  from: 1,
  to: 1e7,
  below,
  above,
});

// Six characters' width at any size: the placement must not depend on the font.
const width = (text: string, size: number) => (text.length * size) / 2;

describe('rangeNames', () => {
  it.each([
    {
      what: 'axes that end inside the lowest and the topmost range',
      borders: [
        border(3, '3R', '10R'),
        border(10, '10R', '100R'),
        border(270, '100R', '300R'),
        border(900, '300R', '1K'),
        border(2700, '1K', '3K'),
        border(9000, '3K', '10K'),
      ],
      names: ['3 Ω', '10 Ω', '100 Ω', '300 Ω', '1 kΩ', '3 kΩ', '10 kΩ'],
      spans: [
        [1, 3],
        [3, 10],
        [10, 270],
        [270, 900],
        [900, 2700],
        [2700, 9000],
        [9000, 1e4],
      ],
    },
    {
      what: 'axes beyond every range: nothing named where no range holds',
      borders: [border(2, '', '1R'), border(5, '1R', '10R'), border(20, '10R', '')],
      names: ['1 Ω', '10 Ω'],
      spans: [
        [2, 5],
        [5, 20],
      ],
    },
    {
      what: 'the voltage rows and borders along f, which name no range of |Z|',
      borders: [
        { ...border(30, 'A', 'B'), kind: 'voltage_row' as const },
        { ...border(1e3, '1K', '3K'), quantity: 'frequency' as const },
      ],
      names: [],
      spans: [],
    },
  ])('names each range the map shows: $what', ({ borders, names, spans }) => {
    // Given in any order: the answer's order is no promise.
    const placed = rangeNames(FRAME, [...borders].reverse(), width);
    expect(placed.map((n) => n.text)).toEqual(names);
    placed.forEach(({ box }, i) => {
      const [lo = 1, hi = 1] = spans[i] ?? [];
      const centre = box.y + box.h / 2;
      // Where the span holds the name: inside it, and beside the plot in the margin.
      if (yAt(lo) - yAt(hi) >= box.h) {
        expect(centre).toBeLessThanOrEqual(yAt(lo) - box.h / 2 + 1e-9);
        expect(centre).toBeGreaterThanOrEqual(yAt(hi) + box.h / 2 - 1e-9);
      }
      expect(box.x).toBe(FRAME.left + FRAME.width + 4);
    });
    expect(namesCollide(placed)).toBe(false);
  });

  it('keeps crowded names apart and on the plot, the smaller type where a span is short', () => {
    // Three ranges within 2 % of |Z| at the top of the plot, one below them.
    const borders = [border(1e3, '1K', 'A'), border(9.9e3, 'A', 'B'), border(9.95e3, 'B', 'C')];
    const placed = rangeNames(FRAME, borders, width);
    expect(placed.map((n) => n.text)).toEqual(['1 kΩ', 'A', 'B', 'C']);
    expect(placed.slice(1).map((n) => n.size)).toEqual([10, 8, 8]);
    expect(namesCollide(placed)).toBe(false);
    for (const { box } of placed) {
      expect(box.y).toBeGreaterThanOrEqual(FRAME.top);
      expect(box.y + box.h).toBeLessThanOrEqual(FRAME.top + FRAME.height);
    }
  });

  it('names nothing without a border: the answer says nothing of the range', () => {
    expect(rangeNames(FRAME, [], width)).toEqual([]);
  });
});
