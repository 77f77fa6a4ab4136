// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { rangeLabel } from './mapDraw';

describe('rangeLabel', () => {
  // The model's designations, read as the map's |Z| axis writes its values.
  it.each([
    ['0.3R', '300 mΩ'],
    ['3R', '3 Ω'],
    ['300R', '300 Ω'],
    ['3K', '3 kΩ'],
    ['300K', '300 kΩ'],
    ['3MEG', '3 MΩ'],
    ['30MEG', '30 MΩ'],
    // Not a designation: kept as it came.
    ['', ''],
    ['3M', '3M'],
  ])('writes %j as %j', (name, label) => {
    expect(rangeLabel(name)).toBe(label);
  });
});
