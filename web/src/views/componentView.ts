// SPDX-License-Identifier: MIT
// What the component tab shows, apart from the tab, so that its report and share tools read it
// without importing the tab.
import type { ComponentAnswer } from '../bridge';
import type { Point } from '../settings';
import type { Status } from './banner';

/** A change of settings that would resolve what cannot be resolved now. */
export interface Suggestion {
  label: string;
  abs_d: number;
  change: Partial<Point>;
}

export interface ComponentView {
  status: Status;
  answer?: ComponentAnswer;
  message?: string;
  /** Undefined: nothing to resolve; null: still looking. */
  suggestions?: Suggestion[] | null;
}

/** Sent as `show-map` when the user asks for the accuracy map at the part's point. */
export interface ShowMap {
  imp: number;
  freq: number;
}

declare global {
  interface HTMLElementEventMap {
    'show-map': CustomEvent<ShowMap>;
  }
}
