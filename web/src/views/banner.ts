// SPDX-License-Identifier: MIT
// The line above a result that says what the figures are worth: the verdict of the assessment,
// each in its own colour, sign and words, with the service's reasons.
import warningImage from '../assets/images/warning.png';
import type { Verdict } from '../assessment';
import { VERDICT_TEXTS } from '../description';
import { html, nothing, svg } from '../components/input/input';
import { volts } from '../format';

/** Where a result view stands. */
export type Status = 'pending' | 'ok' | 'out-of-range' | 'stale' | 'invalid' | 'error';

export interface BannerState {
  status: Status;
  /** The figures below are for earlier settings; the answer for the new ones is on its way. */
  updating?: boolean;
  verdict?: Verdict;
  reasons?: readonly string[];
  permitted?: { min: number; max: number } | null;
  message?: string;
}

/**
 * The sign in the disc of each banner, drawn rather than typed: the fonts hold no pause or bolt
 * glyph, and a glyph missing from them left a blank disc.
 */
const SIGNS = {
  guaranteed: svg`<path d="M5 12.5l4.5 4.5L19 7.5" />`,
  no_guarantee: svg`<path d="M9 9.2a3 3 0 1 1 4.2 2.8c-.8.4-1.2 1-1.2 1.9V15" /><circle cx="12" cy="18.2" r=".6" />`,
  level_not_permitted: svg`<path d="M13.5 3.5L7 13h5l-1.5 7.5L17 11h-5z" />`,
  beyond_meaning: svg`<path d="M7 7l10 10M17 7L7 17" />`,
  stale: svg`<path d="M9.5 6.5v11M14.5 6.5v11" />`,
  updating: svg`<path d="M7.5 5h9M7.5 19h9M8.5 5c0 4 7 5 7 7s-7 3-7 7M15.5 5c0 4-7 5-7 7s7 3 7 7" />`,
} as const;

function sign(kind: keyof typeof SIGNS) {
  return html`<span class="sign" aria-hidden="true"
    ><svg viewBox="0 0 24 24" width="16" height="16">${SIGNS[kind]}</svg></span
  >`;
}

function reasonList(reasons: readonly string[]) {
  return reasons.length
    ? html`<ul>
        ${reasons.map((r) => html`<li>${r}</li>`)}
      </ul>`
    : nothing;
}

export function banner(state: BannerState) {
  const reasons = state.reasons ?? [];
  if (state.updating && (state.status === 'ok' || state.status === 'out-of-range')) {
    // The earlier verdict's place, greyed, so the layout does not jump for a fifth of a second.
    return html`<div class="banner updating" role="status" data-verdict="updating">
      ${sign('updating')}
      <div>
        <strong>Updating: these figures are for the earlier settings</strong>
        ${reasonList(reasons)}
      </div>
    </div>`;
  }
  switch (state.status) {
    case 'ok': {
      const verdict = state.verdict ?? 'guaranteed';
      if (verdict === 'outside') return nothing;
      const span =
        verdict === 'level_not_permitted' && state.permitted
          ? html`<p class="span">
              Permitted here: ${volts(state.permitted.min)} to ${volts(state.permitted.max)}
            </p>`
          : nothing;
      return html`<div class="banner verdict ${verdict}" role="status" data-verdict=${verdict}>
        ${sign(verdict)}
        <div><strong>${VERDICT_TEXTS[verdict].title}</strong>${span}${reasonList(reasons)}</div>
      </div>`;
    }
    case 'pending':
      return html`<div class="banner pending" role="status">Calculating…</div>`;
    case 'stale':
      return html`<div class="banner stale" role="status">
        ${sign('stale')}
        <div>
          <strong>Stale: these figures are for earlier settings</strong>
          Correct the marked field to recalculate.
        </div>
      </div>`;
    case 'invalid':
      return html`<div class="banner stale" role="status">
        Correct the marked field to calculate
      </div>`;
    case 'out-of-range':
      return html`<div class="banner out-of-range" role="status" data-verdict="outside">
        <img src=${warningImage} alt="" />
        <div>
          <strong>Outside the instrument's specified range</strong>
          ${reasonList(reasons)}
        </div>
      </div>`;
    case 'error':
      return html`<div class="banner error" role="alert">
        <div><strong>No result</strong>${state.message ?? nothing}</div>
      </div>`;
  }
}
