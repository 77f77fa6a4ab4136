// SPDX-License-Identifier: MIT
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { SettingsChange, SettingsStore } from './settings';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function listen(store: SettingsStore) {
  const events: string[] = [];
  store.addEventListener('input', () => events.push('input'));
  store.addEventListener('change', (e) =>
    events.push(e instanceof SettingsChange && e.immediate ? 'change now' : 'change'),
  );
  return events;
}

describe('SettingsStore', () => {
  it('starts at the page defaults', () => {
    expect(new SettingsStore().point).toEqual({
      device: 'QUORIN',
      src_imp: '100R',
      imp: 1000,
      freq: 1000,
      test_volt: 1,
      speed: 'medium',
      cable: '0m',
      bias: 'Off',
      mode: 'AC',
      temperature: 23,
    });
  });

  it('announces each edit at once and one change after the typing pauses', () => {
    const store = new SettingsStore(150);
    const events = listen(store);
    store.edit('imp', '2', 2, false);
    store.edit('imp', '23', 23, false);
    vi.advanceTimersByTime(149);
    expect(events).toEqual(['input', 'input']);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(['input', 'input', 'change']);
    expect(store.text('imp')).toBe('23');
    expect(store.point?.imp).toBe(23);
  });

  it('answers a choice or a step without the pause, and a burst only once', () => {
    const store = new SettingsStore(150);
    const events = listen(store);
    store.choose('device', 'PELKAR');
    store.edit('freq', '2k', 2000, true);
    vi.advanceTimersByTime(0);
    expect(events).toEqual(['input', 'input', 'change now']);
    expect(store.choices.device).toBe('PELKAR');
  });

  it('ignores a choice that changes nothing', () => {
    const store = new SettingsStore();
    const events = listen(store);
    store.choose('device', 'QUORIN');
    vi.runAllTimers();
    expect(events).toEqual([]);
  });

  it('has no point while a text is invalid, and keeps the text', () => {
    const store = new SettingsStore();
    store.edit('test_volt', '1x', null, false);
    expect(store.point).toBeNull();
    expect(store.text('test_volt')).toBe('1x');
    expect(store.number('test_volt')).toBeNull();
  });

  it('sets |Z| and f together, as one immediate change', () => {
    const store = new SettingsStore();
    const events = listen(store);
    store.assign({ imp: { text: '50', value: 50 }, freq: { text: '100k', value: 1e5 } });
    vi.runAllTimers();
    expect(events).toEqual(['input', 'change now']);
    expect([store.text('imp'), store.point?.imp, store.text('freq'), store.point?.freq]).toEqual([
      '50',
      50,
      '100k',
      1e5,
    ]);
  });

  it('takes several choices as one immediate change, and none when nothing changes', () => {
    const store = new SettingsStore();
    const events = listen(store);
    store.chooseAll({ speed: 'slow', cable: '0m' });
    vi.runAllTimers();
    expect(events).toEqual(['input', 'change now']);
    expect([store.choices.speed, store.choices.cable, store.choices.mode]).toEqual([
      'slow',
      '0m',
      'AC',
    ]);
    store.chooseAll({ speed: 'slow' });
    vi.runAllTimers();
    expect(events).toHaveLength(2);
  });
});
