// SPDX-License-Identifier: MIT
// "How this is calculated": the assessment's breakdown written out as the formula with its
// numbers, each step multiplying out to the figure shown beside the result.
import '../components/expander/expander';

import type { Assessment } from '../assessment';
import { breakdownSteps } from '../breakdown';
import { LitElement, css, customElement, html, nothing, property } from '../components/input/input';
import { sectionStyles } from './styles';

/** The full-size window, which has room to show the steps open. */
const ROOMY = matchMedia('(min-width: 1400px) and (min-height: 900px)');

@customElement('lcr-breakdown-panel')
export class LcrBreakdownPanel extends LitElement {
  static override styles = [
    sectionStyles,
    css`
      lcr-expander {
        margin-top: 0;
      }
      ol {
        margin: 4px 0 0;
        padding: 0;
        list-style: none;
        display: grid;
        gap: 4px;
        font-size: 0.8125rem;
        color: var(--text);
      }
      li {
        display: grid;
        grid-template-columns: 12em 1fr;
        gap: 8px;
      }
      .step {
        color: var(--muted);
      }
      .formula {
        font-variant-numeric: tabular-nums;
      }
      .updating ol {
        opacity: 0.5;
      }
      .stale ol {
        opacity: 0.6;
        text-decoration: line-through 1px;
      }
    `,
  ];

  /** The assessment shown, and the impedance it belongs to; none while there is no result. */
  @property({ attribute: false }) assessment: Assessment | null = null;
  @property({ type: Number }) imp = 0;
  @property({ type: Boolean }) stale = false;
  /** The answer for new settings is on its way: the steps shown are the earlier ones. */
  @property({ type: Boolean }) pending = false;

  protected override render() {
    const b = this.assessment?.breakdown ?? null;
    return html`<section
      aria-label="How this is calculated"
      class=${this.stale ? 'stale' : this.pending ? 'updating' : ''}
    >
      <lcr-expander heading="How this is calculated" ?expanded=${ROOMY.matches}>
        ${
          b === null
            ? html`<p>No figures, so nothing to break down.</p>`
            : html`<ol id="breakdown">
                ${breakdownSteps(b, this.imp, this.assessment?.instead).map(
                  ([step, formula]) =>
                    html`<li>
                      <span class="step">${step}</span><span class="formula">${formula}</span>
                    </li>`,
                )}
              </ol>`
        }
        ${
          b?.mode === 'RDC'
            ? html`<p>
                DC resistance: no accuracy row; the frequency still enters through Kf and the
                calibration band.
              </p>`
            : nothing
        }
      </lcr-expander>
    </section>`;
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-breakdown-panel': LcrBreakdownPanel;
  }
}
