// SPDX-License-Identifier: MIT
// The line above a result that says what the figures are worth.
import warningImage from '../assets/images/warning.png';
import { html, nothing } from '../components/input/input';

/** Where a result view stands. */
export type Status = 'pending' | 'ok' | 'out-of-range' | 'stale' | 'invalid' | 'error';

export function banner(status: Status, reasons: readonly string[] = [], message?: string) {
  switch (status) {
    case 'ok':
      return html`<div class="banner ok" role="status">
        Within the instrument's specified range
      </div>`;
    case 'pending':
      return html`<div class="banner pending" role="status">Calculating…</div>`;
    case 'stale':
      return html`<div class="banner stale" role="status">
        Showing the last result: correct the marked field to recalculate
      </div>`;
    case 'invalid':
      return html`<div class="banner stale" role="status">
        Correct the marked field to calculate
      </div>`;
    case 'out-of-range':
      return html`<div class="banner out-of-range" role="status">
        <img src=${warningImage} alt="" />
        <div>
          <strong>Outside the instrument's specified range</strong>
          <ul>
            ${reasons.map((h) => html`<li>${h}</li>`)}
          </ul>
        </div>
      </div>`;
    case 'error':
      return html`<div class="banner error" role="alert">
        <div><strong>No result</strong>${message ?? nothing}</div>
      </div>`;
  }
}
