// SPDX-License-Identifier: MIT
import { describe, expect, it } from 'vitest';

import { SETTINGS_KEY, THEME_KEY, keepSettings, resetKept } from './persist';
import { SettingsChange, SettingsStore } from './settings';
import { ComponentSettings } from './views/componentTab';

/** Storage over a map; `refuse` makes every call throw, as a full or disabled storage does. */
function memoryStorage(refuse = false): Storage {
  const items = new Map<string, string>();
  const check = () => {
    if (refuse) throw new DOMException('refused', 'SecurityError');
  };
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    key: (i: number) => [...items.keys()][i] ?? null,
    getItem: (k: string) => (check(), items.get(k) ?? null),
    setItem: (k: string, v: string) => (check(), void items.set(k, v)),
    removeItem: (k: string) => (check(), void items.delete(k)),
  };
}

describe('keepSettings', () => {
  it('keeps the settings and the component fields across starts', () => {
    const storage = memoryStorage();
    const first = new SettingsStore(0);
    const fields = new ComponentSettings();
    keepSettings(first, fields, storage);
    first.choose('speed', 'slow');
    first.edit('freq', '10k', 10000, true);
    fields.valueText = '4.7 µH';
    fields.value = 4.7e-6;
    fields.kind = 'ind';
    fields.changed();

    const again = new SettingsStore(0);
    const restored = new ComponentSettings();
    keepSettings(again, restored, storage);
    expect(again.choices.speed).toBe('slow');
    expect(again.text('freq')).toBe('10k');
    expect(again.number('freq')).toBe(10000);
    expect(restored.kind).toBe('ind');
    expect(restored.valueText).toBe('4.7 µH');
    expect(restored.value).toBe(4.7e-6);
  });

  it('sends no change for what it puts back, while later edits still send theirs', async () => {
    const storage = memoryStorage();
    const first = new SettingsStore(0);
    keepSettings(first, new ComponentSettings(), storage);
    first.choose('speed', 'slow');

    const again = new SettingsStore(0);
    const changes: boolean[] = [];
    again.addEventListener('change', (e) => changes.push((e as SettingsChange).immediate));
    keepSettings(again, new ComponentSettings(), storage);
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(changes).toEqual([]);
    again.choose('speed', 'fast');
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(changes).toEqual([true]);
  });

  it('drops what the page could not have written, and a damaged entry', () => {
    const storage = memoryStorage();
    storage.setItem(
      SETTINGS_KEY,
      JSON.stringify({
        choices: { speed: 'fastest', device: 'PELKAR' },
        numbers: { freq: { text: 'x', value: 'NaN' } },
        component: { kind: 'resistor', value: 'big' },
      }),
    );
    const store = new SettingsStore(0);
    const fields = new ComponentSettings();
    keepSettings(store, fields, storage);
    expect(store.choices.speed).toBe('medium');
    expect(store.choices.device).toBe('PELKAR');
    expect(store.number('freq')).toBe(1000);
    expect(fields.kind).toBe('cap');
    expect(fields.value).toBe(100e-9);

    storage.setItem(SETTINGS_KEY, '{not json');
    keepSettings(new SettingsStore(0), new ComponentSettings(), storage);
    expect(storage.getItem(SETTINGS_KEY)).toBeNull();
  });

  it('reads each kept number again from its text and drops one that disagrees, with a note', () => {
    const storage = memoryStorage();
    storage.setItem(
      SETTINGS_KEY,
      JSON.stringify({
        numbers: {
          test_volt: { text: '1', value: 0.01 },
          imp: { text: 'abc', value: 5 },
          freq: { text: '4.7 k', value: 4700 },
          temperature: { text: '-10 °C', value: -10 },
        },
        component: { valueText: '100 nF', value: 1e-6, toleranceText: '', tolerance: null },
      }),
    );
    const store = new SettingsStore(0);
    const fields = new ComponentSettings();
    const notes = keepSettings(store, fields, storage);
    expect([store.text('test_volt'), store.number('test_volt')]).toEqual(['1', 1]);
    expect([store.text('imp'), store.number('imp')]).toEqual(['1k', 1000]);
    expect([store.text('freq'), store.number('freq')]).toEqual(['4.7 k', 4700]);
    expect(store.number('temperature')).toBe(-10);
    expect([fields.valueText, fields.value]).toEqual(['100 nF', 100e-9]);
    expect(notes).toEqual([
      'the impedance "abc": "abc" does not start with a number',
      'the test signal level "1" disagreed with its value',
      'the part value "100 nF" disagreed with its value',
    ]);
  });

  it.each([
    [
      'a phase outside the part kind',
      { kind: 'cap', loss: 'phase', lossText: '45', lossValue: 45 },
      { loss: 'none', lossText: '', lossValue: null },
      'the phase "45": Must be at most 0 °',
    ],
    [
      'an empty tolerance with a value',
      { toleranceText: ' ', tolerance: 5 },
      { toleranceText: '', tolerance: null },
      'the empty tolerance had a value',
    ],
    [
      'an inductor whose value is dropped',
      { kind: 'ind', valueText: '4.7 µH', value: 4.7 },
      { kind: 'cap', valueText: '100 nF', value: 100e-9 },
      'the part value "4.7 µH" disagreed with its value',
    ],
    [
      'a capacitor kept with an inductance',
      { kind: 'cap', valueText: '4.7 µH', value: 4.7e-6 },
      { kind: 'cap', valueText: '100 nF', value: 100e-9 },
      'the part value "4.7 µH": A capacitance takes the unit F, not "µH"',
    ],
    [
      "a reading in another part's unit",
      { kind: 'cap', readingText: '100 nH', reading: 100e-9 },
      { readingText: '', reading: null },
      'the reading "100 nH": A capacitance takes the unit F, not "nH"',
    ],
    [
      'a value without its text',
      { reading: 1e-7 },
      { readingText: '', reading: null },
      'the reading was kept without its text',
    ],
    [
      'a D and a reading that agree',
      { loss: 'd', lossText: '1m', lossValue: 0.001, readingText: '101n', reading: 101e-9 },
      { loss: 'd', lossText: '1m', lossValue: 0.001, readingText: '101n', reading: 101e-9 },
      undefined,
    ],
  ])('restores the component fields: %s', (_, component, expected, note) => {
    const storage = memoryStorage();
    storage.setItem(SETTINGS_KEY, JSON.stringify({ component }));
    const fields = new ComponentSettings();
    const notes = keepSettings(new SettingsStore(0), fields, storage);
    expect(fields).toMatchObject(expected);
    expect(notes).toEqual(note === undefined ? [] : [note]);
  });

  it('drops a kept temperature below absolute zero, with a note', () => {
    const storage = memoryStorage();
    storage.setItem(
      SETTINGS_KEY,
      JSON.stringify({ numbers: { temperature: { text: '-300', value: -300 } } }),
    );
    const store = new SettingsStore(0);
    const notes = keepSettings(store, new ComponentSettings(), storage);
    expect(store.number('temperature')).toBe(23);
    expect(notes).toEqual([
      'the ambient temperature "-300": Below absolute zero (-273.15 °C): no temperature is that low',
    ]);
  });

  it('works the same when the storage refuses', () => {
    const store = new SettingsStore(0);
    expect(() => keepSettings(store, new ComponentSettings(), memoryStorage(true))).not.toThrow();
    expect(() => store.choose('speed', 'slow')).not.toThrow();
  });

  it('forgets settings and theme on reset', () => {
    const storage = memoryStorage();
    storage.setItem(SETTINGS_KEY, '{}');
    storage.setItem(THEME_KEY, 'dark');
    resetKept(storage);
    expect(storage.length).toBe(0);
  });
});
