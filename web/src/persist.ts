// SPDX-License-Identifier: MIT
// Keeps the settings, the component tab's fields and the theme across starts, in local storage,
// and forgets them on reset. Storage that refuses (private modes, full) costs only the keeping.
import {
  BELOW_ABSOLUTE_ZERO,
  BIASES,
  DEVICES,
  MODES,
  PART_UNITS,
  SOURCES,
  SPEEDS,
} from './choices';
import type { Choice } from './components/dropdown/dropdown';
import { numberRow } from './description';
import { type FieldRules, readField } from './lib/arb_and_log';
import {
  type Choices,
  NUMERIC_SETTINGS,
  type NumericSetting,
  type SettingsStore,
} from './settings';
import { ComponentSettings } from './views/componentSettings';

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

// The component fields kept whose texts are choices.
const COMPONENT_CHOICES = {
  kind: ['cap', 'ind'],
  circuit: ['auto', 'series', 'parallel'],
  loss: ['none', 'd', 'q', 'phase'],
} as const;
// The component fields kept as a text and the number it stands for.
const COMPONENT_PAIRS = [
  ['valueText', 'value'],
  ['lossText', 'lossValue'],
  ['toleranceText', 'tolerance'],
  ['readingText', 'reading'],
] as const;

// What each field takes, as the settings panel and the component tab read their texts: the
// units and span of the service's description, with the page's own words.
function describedRules(key: NumericSetting): FieldRules {
  const row = numberRow(key);
  return { units: [...row.spellings], min: row.min, minExclusive: row.minExclusive };
}
export const SETTING_RULES: Record<NumericSetting, FieldRules & { label: string }> = {
  imp: { label: 'impedance', ...describedRules('imp') },
  freq: { label: 'frequency', ...describedRules('freq') },
  test_volt: { label: 'test signal level', ...describedRules('test_volt') },
  temperature: {
    label: 'ambient temperature',
    ...describedRules('temperature'),
    prefixes: false,
    minReason: BELOW_ABSOLUTE_ZERO,
  },
};

function componentRules(
  key: (typeof COMPONENT_PAIRS)[number][0],
  fields: ComponentSettings,
): (FieldRules & { label: string; optional?: boolean }) | null {
  const cap = fields.kind === 'cap';
  const part = PART_UNITS[fields.kind];
  const partUnit = { units: [part.unit], quantity: part.quantity };
  switch (key) {
    case 'valueText':
      return { label: 'part value', ...partUnit, min: 0, minExclusive: true };
    case 'toleranceText':
      return {
        label: 'tolerance',
        units: ['%'],
        prefixes: false,
        min: 0,
        minExclusive: true,
        max: 100,
        optional: true,
      };
    case 'readingText':
      return { label: 'reading', ...partUnit, min: 0, minExclusive: true, optional: true };
    case 'lossText':
      switch (fields.loss) {
        case 'none':
          return null;
        case 'phase':
          return {
            label: 'phase',
            units: ['°', 'deg'],
            prefixes: false,
            min: cap ? -90 : 0,
            max: cap ? 0 : 90,
          };
        case 'd':
          return { label: 'D', min: 0 };
        case 'q':
          return { label: 'Q', min: 0, minExclusive: true };
      }
  }
}

/**
 * A kept text read again as its field reads it: the number kept for it when the two agree (null
 * for an optional field left empty), or why it is dropped: it does not read, or the number kept beside it is
 * another (a figure computed for one value while the field shows another).
 */
function reread(
  text: unknown,
  value: unknown,
  rules: FieldRules & { label: string; optional?: boolean },
): { value: number | null } | { note: string } {
  if (typeof text !== 'string') return { note: `the ${rules.label} was kept without its text` };
  if (rules.optional && text.trim() === '') {
    return value === null ? { value: null } : { note: `the empty ${rules.label} had a value` };
  }
  const read = readField(text, rules);
  if (typeof read === 'string') return { note: `the ${rules.label} "${text}": ${read}` };
  // The text's own reading may differ in the last digit from the number the page kept for it
  // (4.7 × 1e-6); that one stays.
  const agrees =
    typeof value === 'number' &&
    Math.abs(value - read) <= 1e-9 * Math.max(Math.abs(value), Math.abs(read));
  return agrees ? { value } : { note: `the ${rules.label} "${text}" disagreed with its value` };
}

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
  for (const key of Object.keys(COMPONENT_CHOICES) as Array<keyof typeof COMPONENT_CHOICES>) {
    component[key] = fields[key];
  }
  for (const [text, value] of COMPONENT_PAIRS) {
    component[text] = fields[text];
    component[value] = fields[value];
  }
  return { choices: { ...store.choices }, numbers, component };
}

/**
 * Puts kept values back, each only if it is one the page could have written: a number only as
 * its text reads again. Answers a note for each value dropped.
 */
export function restore(kept: Kept, store: SettingsStore, fields: ComponentSettings): string[] {
  const notes: string[] = [];
  // Only values among a choice's own options are taken, so the record is the store's choices.
  const chosen: Record<string, string> = {};
  for (const [key, options] of Object.entries(CHOICES)) {
    const value = kept.choices?.[key];
    if (typeof value === 'string' && options.some((o) => o.value === value)) chosen[key] = value;
  }
  store.chooseAll(chosen as Partial<Choices>);
  const assigned: Partial<Record<NumericSetting, { text: string; value: number }>> = {};
  for (const key of NUMERIC_SETTINGS) {
    const entry = kept.numbers?.[key];
    if (entry === undefined) continue;
    const read = reread(entry.text, entry.value, SETTING_RULES[key]);
    if ('note' in read) notes.push(read.note);
    else if (read.value !== null) assigned[key] = { text: entry.text as string, value: read.value };
  }
  if (Object.keys(assigned).length > 0) store.assign(assigned);

  const c = kept.component ?? {};
  const target = fields as unknown as Record<string, unknown>;
  for (const [key, allowed] of Object.entries(COMPONENT_CHOICES)) {
    const value = c[key];
    if (typeof value === 'string' && (allowed as readonly string[]).includes(value)) {
      target[key] = value;
    }
  }
  for (const [textKey, valueKey] of COMPONENT_PAIRS) {
    const rules = componentRules(textKey, fields);
    if (rules === null || !(textKey in c || valueKey in c)) continue;
    const read = reread(c[textKey], c[valueKey], rules);
    if ('value' in read) {
      target[textKey] = c[textKey];
      target[valueKey] = read.value;
      continue;
    }
    notes.push(read.note);
    // What stood on the dropped value goes back to its start too.
    const start = new ComponentSettings();
    if (textKey === 'valueText') fields.kind = start.kind;
    if (textKey === 'lossText') fields.loss = start.loss;
  }
  return notes;
}

/**
 * Restores what was kept, then keeps every edit of the settings and of the component fields
 * (`changed` is called by the component tab on its own edits). Answers a note for each kept
 * value dropped, for the page to show.
 */
export function keepSettings(
  store: SettingsStore,
  fields: ComponentSettings,
  storage: Storage | undefined = globalThis.localStorage,
): string[] {
  const text = readStorage(SETTINGS_KEY, storage);
  let notes: string[] = [];
  if (text !== null) {
    try {
      notes = restore(JSON.parse(text) as Kept, store, fields);
      store.dropPendingChange();
    } catch {
      // A damaged entry is dropped, not shown.
      writeStorage(SETTINGS_KEY, null, storage);
    }
  }
  const save = () => writeStorage(SETTINGS_KEY, JSON.stringify(snapshot(store, fields)), storage);
  store.addEventListener('input', save);
  fields.changed = save;
  return notes;
}

/** Forgets the kept settings and theme and starts the page afresh. */
export function resetKept(storage: Storage | undefined = globalThis.localStorage): void {
  writeStorage(SETTINGS_KEY, null, storage);
  writeStorage(THEME_KEY, null, storage);
}
