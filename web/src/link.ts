// SPDX-License-Identifier: MIT
// A link to the page at its settings and tab: the address's fragment names each setting that
// differs from its default by its name in the service's settings table ("#tab=map&imp=4.7k&
// freq=100k"). The fragment never reaches a server, so it never holds the session token.
import { DEFAULT_CHOICES, DEFAULT_TEXTS, NUMERIC_SETTINGS, type NumericSetting } from './settings';
import type { Choices, SettingsStore } from './settings';
import { SETTINGS, numberRow } from './description';
import { readField } from './lib/arb_and_log';
import { SETTING_RULES } from './persist';

/** What a link's fragment asks for, each value read as its field reads it. */
export interface LinkRead {
  tab?: string;
  choices: Partial<Choices>;
  /** A number's text, with the number it stands for or null: the field shows why not. */
  numbers: Partial<Record<NumericSetting, { text: string; value: number | null }>>;
  /** What of the fragment was not taken, in words. */
  problems: string[];
}

// Letters that read as they are in a fragment; the rest is percent-encoded.
const encode = (text: string) =>
  encodeURIComponent(text).replace(/%(?:2C|3A|40|2F)/g, (e) => decodeURIComponent(e));

/** The fragment (without "#") of a link to `tab` at the store's settings; `home`: the first tab. */
export function linkFragment(store: SettingsStore, tab: string, home: string): string {
  const parts = tab === home ? [] : [`tab=${encode(tab)}`];
  for (const s of SETTINGS) {
    const text = s.kind === 'choice' ? store.choices[s.name] : store.text(s.name).trim();
    if (text !== s.defaultText) parts.push(`${s.name}=${encode(text)}`);
  }
  return parts.join('&');
}

/** Reads a fragment (with or without "#"); null where it holds nothing. */
export function readFragment(hash: string, tabs: readonly string[]): LinkRead | null {
  const body = hash.replace(/^#/, '');
  if (body.trim() === '') return null;
  const read: LinkRead = { choices: {}, numbers: {}, problems: [] };
  const seen = new Set<string>();
  for (const part of body.split('&')) {
    if (part === '') continue;
    const at = part.indexOf('=');
    let name: string;
    let text: string;
    try {
      name = decodeURIComponent(at < 0 ? part : part.slice(0, at));
      text = at < 0 ? '' : decodeURIComponent(part.slice(at + 1).replace(/\+/g, ' '));
    } catch {
      read.problems.push(`"${part}" is not a setting's name and value`);
      continue;
    }
    const row = SETTINGS.find((s) => s.name === name);
    if (seen.has(name)) {
      read.problems.push(`the ${row?.label ?? name} is given twice; the first stands`);
      continue;
    }
    seen.add(name);
    if (name === 'tab') {
      if (tabs.includes(text)) read.tab = text;
      else read.problems.push(`there is no tab "${text}" (${tabs.join(', ')})`);
      continue;
    }
    if (!row) {
      read.problems.push(`"${name}" is no setting`);
    } else if (row.kind === 'choice') {
      const choices: readonly string[] = row.choices;
      if (choices.includes(text)) (read.choices as Record<string, string>)[row.name] = text;
      else read.problems.push(`the ${row.label} "${text}" is none of ${choices.join(', ')}`);
    } else {
      const value = readField(text, SETTING_RULES[row.name]);
      read.numbers[row.name] = { text, value: typeof value === 'number' ? value : null };
    }
  }
  return read;
}

/**
 * Puts the store at a link's settings: what the link names, the defaults for the rest, so that
 * whoever opens it sees the same point. A number that does not read stays in its field, marked.
 */
export function applyLink(store: SettingsStore, read: LinkRead): void {
  store.chooseAll({ ...DEFAULT_CHOICES, ...read.choices });
  const valid: Partial<Record<NumericSetting, { text: string; value: number }>> = {};
  for (const key of NUMERIC_SETTINGS) {
    const entry = read.numbers[key] ?? { text: DEFAULT_TEXTS[key], value: numberRow(key).default };
    if (entry.value === null) store.edit(key, entry.text, null, true);
    else valid[key] = { text: entry.text, value: entry.value };
  }
  store.assign(valid);
}
