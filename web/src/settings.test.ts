// SPDX-License-Identifier: MIT
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import * as compose from './compose';
import { Latest } from './latest';
import { SettingsChange, SettingsStore } from './settings';
import { WORKED_ASSESSMENT } from './testAssessments';
import { readAssessment } from './assessment';

vi.mock('./compose', () => ({ assess: vi.fn() }));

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

describe('cancellation of answers no longer wanted', () => {
  /** A call that answers when told, or fails as the bridge does once its signal aborts. */
  function pendingCalls() {
    const calls: Array<{ signal: AbortSignal | undefined; answer: () => void }> = [];
    vi.mocked(compose.assess).mockImplementation(
      (_p, signal) =>
        new Promise((resolve, reject) => {
          signal?.addEventListener('abort', () => reject(new Error('cancelled')));
          calls.push({ signal, answer: () => resolve(readAssessment(WORKED_ASSESSMENT)) });
        }),
    );
    return calls;
  }

  it('aborts the signal of the settings at their next edit, of whatever kind', () => {
    const store = new SettingsStore();
    const edits: Array<() => void> = [
      () => store.edit('imp', '2k', 2000, false),
      () => store.choose('device', 'PELKAR'),
      () => store.assign({ freq: { text: '2k', value: 2000 } }),
      () => store.chooseAll({ speed: 'slow' }),
    ];
    for (const edit of edits) {
      const before = store.signal;
      edit();
      expect(before.aborted).toBe(true);
      expect(store.signal.aborted).toBe(false);
    }
  });

  it('asks a point once, and again after an edit cancelled the first asking', async () => {
    const calls = pendingCalls();
    const store = new SettingsStore();
    const point = store.point!;
    const first = store.assess(point);
    expect(store.assess(point)).toBe(first);
    store.edit('imp', '2k', 2000, false);
    await expect(first).rejects.toThrow('cancelled');
    const second = store.assess(point);
    expect(second).not.toBe(first);
    expect(calls).toHaveLength(2);
    expect(calls[1]?.signal?.aborted).toBe(false);
    calls[1]?.answer();
    await second;
    // An answer that came is kept beyond later edits.
    store.edit('imp', '3k', 3000, false);
    expect(store.assess(point)).toBe(second);
    expect(calls).toHaveLength(2);
  });

  it("cancels a view's request when it begins the next, or when the settings change", () => {
    const latest = new Latest();
    const store = new SettingsStore();
    const first = latest.begin(store.signal);
    const second = latest.begin(store.signal);
    expect([first.aborted, second.aborted]).toEqual([true, false]);
    store.edit('imp', '2k', 2000, false);
    expect(second.aborted).toBe(true);
    // Begun under settings already edited: cancelled from the start.
    const old = store.signal;
    store.edit('imp', '3k', 3000, false);
    expect(latest.begin(old).aborted).toBe(true);
  });
});
