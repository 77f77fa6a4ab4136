// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { FIGURE_KEYS } from './bridge';
import { NUMERIC_SETTINGS, SETTINGS, VERDICTS, VERDICT_TEXTS, pointArgs } from './description';
import { DEFAULT_CHOICES, DEFAULT_TEXTS, SettingsStore } from './settings';
import { FIGURES, VERDICT_INFO } from './generated/description';

describe('the page offers the settings of the service’s description', () => {
  it('has a default for each setting and no other', () => {
    const choices = SETTINGS.filter((s) => s.kind === 'choice').map((s) => s.name);
    expect(Object.keys(DEFAULT_CHOICES).sort()).toEqual([...choices].sort());
    expect(Object.keys(DEFAULT_TEXTS).sort()).toEqual([...NUMERIC_SETTINGS].sort());
    expect(choices.length + NUMERIC_SETTINGS.length).toBe(SETTINGS.length);
  });

  it('sends the store’s point in the description’s order', () => {
    const point = new SettingsStore().point;
    expect(point).not.toBeNull();
    const args = pointArgs(point!);
    SETTINGS.forEach((s, i) => {
      expect(args[i]).toBe(s.kind === 'choice' ? s.defaultText : s.default);
    });
  });

  it('lists each figure and verdict once', () => {
    expect(FIGURE_KEYS).toEqual(FIGURES.map((f) => f.name));
    expect(VERDICTS).toEqual(VERDICT_INFO.map((v) => v.name));
    for (const v of VERDICT_INFO) expect(VERDICT_TEXTS[v.name].title).toBe(v.title);
  });
});
