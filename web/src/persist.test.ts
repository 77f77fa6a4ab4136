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
