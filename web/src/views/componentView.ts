// SPDX-License-Identifier: MIT
// What the component tab shows, apart from the tab, so that its report and share tools read it
// without importing the tab.
import type { AdviceTargetKind } from '../advice';
import type { ComponentAnswer } from '../bridge';
import type { Point } from '../settings';
import type { Status } from './banner';

/** The advisor's answer as the report words it. */
export interface AdviceSummary {
  kind: AdviceTargetKind;
  target: string;
  /** The proposals' settings in words, fastest first. */
  proposals: string[];
  /** Where nothing meets the target: what limits it. */
  limit: string | null;
}

export interface ComponentView {
  status: Status;
  answer?: ComponentAnswer;
  message?: string;
  advice?: AdviceSummary;
}

/** Sent as `show-map` when the user asks to see a point on the accuracy map. */
export interface ShowMap {
  imp: number;
  freq: number;
  /** A proposal's settings, shown on the map without changing the shared settings. */
  settings?: Point;
  /** What the settings are, in words. */
  label?: string;
}

declare global {
  interface HTMLElementEventMap {
    'show-map': CustomEvent<ShowMap>;
    'advice-change': CustomEvent<AdviceSummary>;
  }
}
