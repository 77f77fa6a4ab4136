// SPDX-License-Identifier: MIT
// The line above a result that says what the figures are worth: the verdict of the assessment,
// each in its own colour, sign and words, with the service's reasons.
import warningImage from '../assets/images/warning.png';
import type { Verdict } from '../assessment';
import { VERDICT_TEXTS } from '../description';
import { html, nothing } from '../components/input/input';
import { volts } from '../format';

/** Where a result view stands. */
export type Status = 'pending' | 'ok' | 'out-of-range' | 'stale' | 'invalid' | 'error';

export interface BannerState {
  status: Status;
  verdict?: Verdict;
  reasons?: readonly string[];
  permitted?: { min: number; max: number } | null;
  message?: string;
}

/** Title and sign of each verdict with figures; `outside` has its own banner below. */
const VERDICT_SIGN: Record<Exclude<Verdict, 'outside'>, string> = {
  guaranteed: '✓',
  no_guarantee: '?',
  level_not_permitted: '⚡',
  beyond_meaning: '✕',
};

function reasonList(reasons: readonly string[]) {
  return reasons.length
    ? html`<ul>
        ${reasons.map((r) => html`<li>${r}</li>`)}
      </ul>`
    : nothing;
}

export function banner(state: BannerState) {
  const reasons = state.reasons ?? [];
  switch (state.status) {
    case 'ok': {
      const verdict = state.verdict ?? 'guaranteed';
      if (verdict === 'outside') return nothing;
      const look = { title: VERDICT_TEXTS[verdict].title, sign: VERDICT_SIGN[verdict] };
      const span =
        verdict === 'level_not_permitted' && state.permitted
          ? html`<p class="span">
              Permitted here: ${volts(state.permitted.min)} to ${volts(state.permitted.max)}
            </p>`
          : nothing;
      return html`<div class="banner verdict ${verdict}" role="status" data-verdict=${verdict}>
        <span class="sign" aria-hidden="true">${look.sign}</span>
        <div><strong>${look.title}</strong>${span}${reasonList(reasons)}</div>
      </div>`;
    }
    case 'pending':
      return html`<div class="banner pending" role="status">Calculating…</div>`;
    case 'stale':
      return html`<div class="banner stale" role="status">
        <span class="sign" aria-hidden="true">⏸</span>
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
