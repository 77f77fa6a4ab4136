// SPDX-License-Identifier: MIT
// Whether figures on screen still belong to the settings: current, pending while the answer for
// new settings is on its way, or stale while a field is invalid. Every view that shows figures
// asks the same question, so they all agree on it.
import { type Point, pointArgs } from './description';
import type { SettingsStore } from './settings';

export type Freshness = 'current' | 'pending' | 'stale';

/** What identifies a point's answer: its settings as the service's arguments. */
export function pointKey(p: Point): string {
  return JSON.stringify(pointArgs(p));
}

/** How figures computed for the point `shownFor` (its key; null: none yet) stand now. */
export function freshness(store: SettingsStore, shownFor: string | null): Freshness {
  const p = store.point;
  if (p === null) return 'stale';
  return shownFor !== null && shownFor === pointKey(p) ? 'current' : 'pending';
}

/** The state of a view that shows the store's point but cannot say which point it shows. */
export function storeFreshness(store: SettingsStore): Freshness {
  if (store.point === null) return 'stale';
  return store.settling ? 'pending' : 'current';
}
