// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { SETTINGS } from './description';
import { applyLink, linkFragment, readFragment } from './link';
import { DEFAULT_CHOICES, NUMERIC_SETTINGS, SettingsStore } from './settings';

const TABS = ['accuracy', 'components', 'map', 'budget'];

function snapshot(store: SettingsStore) {
  return {
    choices: { ...store.choices },
    texts: Object.fromEntries(NUMERIC_SETTINGS.map((k) => [k, store.text(k)])),
    numbers: Object.fromEntries(NUMERIC_SETTINGS.map((k) => [k, store.number(k)])),
  };
}

/** A store at `fragment`, as a page opened with it has it. */
function opened(fragment: string): { store: SettingsStore; problems: string[]; tab?: string } {
  const store = new SettingsStore(0);
  const read = readFragment(fragment, TABS);
  if (!read) throw new Error(`"${fragment}" reads as no link`);
  applyLink(store, read);
  return { store, problems: read.problems, ...(read.tab ? { tab: read.tab } : {}) };
}

describe('a link to the settings', () => {
  it('carries every setting of the table away from its default, and back', () => {
    const store = new SettingsStore(0);
    for (const s of SETTINGS) {
      if (s.kind === 'choice') {
        const other = s.choices.find((c) => c !== s.defaultText)!;
        store.chooseAll({ [s.name]: other });
      } else {
        // Twice the default (a temperature of 46 °C, 2 kΩ...), with no prefix to read.
        store.edit(s.name, String(s.default * 2), s.default * 2, true);
      }
    }
    const fragment = linkFragment(store, 'map', 'accuracy');
    for (const s of SETTINGS) expect(fragment).toContain(`${s.name}=`);
    const back = opened(fragment);
    expect(back.problems).toEqual([]);
    expect(back.tab).toBe('map');
    expect(snapshot(back.store)).toEqual(snapshot(store));
  });

  it('is empty at the defaults, and names only what differs', () => {
    const store = new SettingsStore(0);
    expect(linkFragment(store, 'accuracy', 'accuracy')).toBe('');
    store.edit('imp', ' 4.7 kΩ ', 4700, true);
    store.choose('speed', 'slow');
    const fragment = linkFragment(store, 'accuracy', 'accuracy');
    expect(fragment).toBe(`imp=${encodeURIComponent('4.7 kΩ')}&speed=slow`);
    const back = opened(`#${fragment}`);
    expect(back.store.number('imp')).toBe(4700);
    expect(back.store.text('imp')).toBe('4.7 kΩ');
  });

  it('puts what it does not name at the defaults, not at what the page had', () => {
    const { store } = opened('freq=100k');
    expect(store.number('freq')).toBe(100e3);
    expect(store.choices).toEqual(DEFAULT_CHOICES);
    expect(store.number('imp')).toBe(1000);
  });

  it('reads numbers as their fields do: prefixes, units, spans', () => {
    const cases: Array<[string, string, number | null]> = [
      ['imp=10x', 'imp', null],
      ['imp=10M', 'imp', 10e6],
      ['test_volt=500mV', 'test_volt', 0.5],
      ['freq=1%20MHz', 'freq', 1e6],
      ['freq=-5', 'freq', null],
      ['imp=0', 'imp', null],
      ['temperature=-300', 'temperature', null],
      ['test_volt=abc', 'test_volt', null],
      ['test_volt=', 'test_volt', null],
    ];
    for (const [fragment, key, value] of cases) {
      const { store, problems } = opened(fragment);
      const k = key as (typeof NUMERIC_SETTINGS)[number];
      expect(store.number(k), fragment).toBe(value);
      // A value that does not read stays in its field, where the field says why.
      if (value === null)
        expect(store.text(k), fragment).toBe(decodeURIComponent(fragment.split('=')[1]!));
      expect(problems, fragment).toEqual([]);
      expect(store.point === null, fragment).toBe(value === null);
    }
  });

  it('says what it did not take and keeps the rest', () => {
    const cases: Array<[string, RegExp]> = [
      ['device=HP&imp=2k', /model "HP" is none of PELKAR, QUORIN/],
      ['speed=Medium&imp=2k', /speed "Medium" is none of slow, medium, fast/],
      ['tab=report&imp=2k', /no tab "report"/],
      ['token=abc&imp=2k', /"token" is no setting/],
      ['imp=2k&imp=3k', /the impedance is given twice; the first stands/],
      ['imp=2k&freq=%E0%A4%A', /not a setting's name and value/],
    ];
    for (const [fragment, problem] of cases) {
      const { store, problems } = opened(fragment);
      expect(problems.join('; '), fragment).toMatch(problem);
      expect(store.number('imp'), fragment).toBe(2000);
      expect(store.choices, fragment).toEqual(DEFAULT_CHOICES);
    }
  });

  it('is no link when the fragment is empty', () => {
    for (const hash of ['', '#', '#  ']) expect(readFragment(hash, TABS)).toBeNull();
  });
});
