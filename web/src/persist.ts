// SPDX-License-Identifier: MIT
// Keeps the settings, the component tab's fields and the theme across starts, in local storage,
// and forgets them on reset. Storage that refuses (private modes, full) costs only the keeping.
import { BIASES, DEVICES, MODES, SOURCES, SPEEDS } from './choices';
import type { Choice } from './components/dropdown/dropdown';
import { NUMERIC_SETTINGS, type SettingsStore } from './settings';
import type { ComponentSettings } from './views/componentTab';

export const SETTINGS_KEY = 'lcr-accuracy.settings.v1';
export const THEME_KEY = 'lcr-accuracy.theme.v1';

interface Kept {
  choices?: Record<string, unknown>;
  numbers?: Record<string, { text?: unknown; value?: unknown }>;
  component?: Record<string, unknown>;
}

const CHOICES: Record<string, readonly Choice[]> = {
  device: DEVICES,
  src_imp: SOURCES,
  speed: SPEEDS,
  bias: BIASES,
  mode: MODES,
  cable: [
    { value: '0m', label: '' },
    { value: '1m', label: '' },
  ],
};

// The component fields kept, with the type each must have.
const COMPONENT_TEXTS = [
  'kind',
  'valueText',
  'circuit',
  'loss',
  'lossText',
  'toleranceText',
  'readingText',
] as const;
const COMPONENT_NUMBERS = ['value', 'lossValue', 'tolerance', 'reading'] as const;
const COMPONENT_CHOICES: Record<string, readonly string[]> = {
  kind: ['cap', 'ind'],
  circuit: ['auto', 'series', 'parallel'],
  loss: ['none', 'd', 'q', 'phase'],
};

export function readStorage(
  key: string,
  storage: Storage | undefined = globalThis.localStorage,
): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStorage(
  key: string,
  value: string | null,
  storage: Storage | undefined = globalThis.localStorage,
): void {
  try {
    if (value === null) storage?.removeItem(key);
    else storage?.setItem(key, value);
  } catch {
    // Not kept; the page works the same.
  }
}

function snapshot(store: SettingsStore, fields: ComponentSettings): Kept {
  const numbers: Kept['numbers'] = {};
  for (const key of NUMERIC_SETTINGS) {
    numbers[key] = { text: store.text(key), value: store.number(key) };
  }
  const component: Record<string, unknown> = {};
  for (const key of [...COMPONENT_TEXTS, ...COMPONENT_NUMBERS]) component[key] = fields[key];
  return { choices: { ...store.choices }, numbers, component };
}

/** Puts kept values back, each only if it is one the page could have written. */
export function restore(kept: Kept, store: SettingsStore, fields: ComponentSettings): void {
  for (const [key, options] of Object.entries(CHOICES)) {
    const value = kept.choices?.[key];
    if (typeof value === 'string' && options.some((o) => o.value === value)) {
      store.choose(key as never, value as never);
    }
  }
  const assigned: Partial<
    Record<(typeof NUMERIC_SETTINGS)[number], { text: string; value: number }>
  > = {};
  for (const key of NUMERIC_SETTINGS) {
    const entry = kept.numbers?.[key];
    if (
      typeof entry?.text === 'string' &&
      typeof entry.value === 'number' &&
      Number.isFinite(entry.value)
    ) {
      assigned[key] = { text: entry.text, value: entry.value };
    }
  }
  if (Object.keys(assigned).length > 0) store.assign(assigned);
  const c = kept.component ?? {};
  const target = fields as unknown as Record<string, unknown>;
  for (const key of COMPONENT_TEXTS) {
    const value = c[key];
    const allowed = COMPONENT_CHOICES[key];
    if (typeof value === 'string' && (allowed === undefined || allowed.includes(value))) {
      target[key] = value;
    }
  }
  for (const key of COMPONENT_NUMBERS) {
    const value = c[key];
    if (value === null || (typeof value === 'number' && Number.isFinite(value)))
      target[key] = value;
  }
}

/**
 * Restores what was kept, then keeps every edit of the settings and of the component fields
 * (`changed` is called by the component tab on its own edits).
 */
export function keepSettings(
  store: SettingsStore,
  fields: ComponentSettings,
  storage: Storage | undefined = globalThis.localStorage,
): () => void {
  const text = readStorage(SETTINGS_KEY, storage);
  if (text !== null) {
    try {
      restore(JSON.parse(text) as Kept, store, fields);
      store.dropPendingChange();
    } catch {
      // A damaged entry is dropped, not shown.
      writeStorage(SETTINGS_KEY, null, storage);
    }
  }
  const save = () => writeStorage(SETTINGS_KEY, JSON.stringify(snapshot(store, fields)), storage);
  store.addEventListener('input', save);
  fields.changed = save;
  return save;
}

/** Forgets the kept settings and theme and starts the page afresh. */
export function resetKept(storage: Storage | undefined = globalThis.localStorage): void {
  writeStorage(SETTINGS_KEY, null, storage);
  writeStorage(THEME_KEY, null, storage);
}
