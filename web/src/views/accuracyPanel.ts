// SPDX-License-Identifier: MIT
// The accuracy of the point the settings describe, with the assessment's verdict.
import '../components/expander/expander';

import type { Assessment } from '../assessment';
import type { Figures } from '../compose';
import { LitElement, customElement, html, property, state } from '../components/input/input';
import { emitChange } from '../components/input/input';
import { failureText } from '../compose';
import { degrees, dissipation, impedanceLimits, percent } from '../format';
import { SettingsController, SettingsStore } from '../settings';
import { type BannerState, banner } from './banner';
import { bannerStyles, sectionStyles } from './styles';

/** The full-size window, which has room to show the explanations open. */
const ROOMY = matchMedia('(min-width: 1400px) and (min-height: 900px)');
/** The performance mark set each time a new accuracy answer is shown. */
export const RESULT_MARK = 'lcr-accuracy-result';

/** Sent as `assessment-change` whenever the shown answer changes. */
export interface AssessmentChange {
  assessment: Assessment | null;
  imp: number;
  stale: boolean;
}

interface AccuracyView extends BannerState {
  figures?: Figures;
  assessment?: Assessment;
  /** The impedance the figures belong to, for the prefix of the limits. */
  imp?: number;
}

@customElement('lcr-accuracy-panel')
export class LcrAccuracyPanel extends LitElement {
  static override styles = [sectionStyles, bannerStyles];

  @property({ attribute: false }) store = new SettingsStore();
  @state() private view: AccuracyView = { status: 'pending' };
  private request = 0;

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.recalculate(),
    );
  }

  protected override render() {
    const view = this.view;
    const f = view.status === 'out-of-range' ? undefined : view.figures;
    const instead = view.assessment?.instead ?? {};
    return html`<section
      aria-labelledby="accuracy-heading"
      class=${view.status === 'stale' || view.status === 'error' ? 'stale' : ''}
    >
      <h2 id="accuracy-heading">Accuracy</h2>
      ${banner(view)}
      <dl id="accuracy-figures" data-status=${view.status} data-verdict=${view.verdict ?? ''}>
        <dt>Impedance accuracy</dt>
        <dd data-figure="imp_acc">${percent(f?.imp_acc, instead.imp_acc)}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${percent(f?.abs_acc, instead.abs_acc)}</dd>
        <dt>Phase accuracy</dt>
        <dd data-figure="pha_acc">
          ${degrees(f?.pha_acc, { decimals: 5, instead: instead.pha_acc })}
        </dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${degrees(f?.abs_pha, { instead: instead.abs_pha })}</dd>
        <dt>Absolute D accuracy</dt>
        <dd data-figure="abs_d">${dissipation(f?.abs_d, { instead: instead.abs_d })}</dd>
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${impedanceLimits(f, view.imp, instead.lower)}</dd>
      </dl>
      <lcr-expander heading="About these figures" ?expanded=${ROOMY.matches}>
        <p>
          The impedance accuracy is the instrument's measurement accuracy at these settings; the
          absolute accuracy adds the calibration accuracy of the measurement range.
        </p>
        <p>
          The phase accuracy is the impedance accuracy read as an angle; D is the dissipation
          factor. The true impedance lies between the limits.
        </p>
      </lcr-expander>
    </section>`;
  }

  private show(view: AccuracyView): void {
    this.view = view;
    emitChange<AssessmentChange>(
      this,
      {
        assessment: view.assessment ?? null,
        imp: view.imp ?? 0,
        stale: view.status === 'stale' || view.status === 'error',
      },
      'assessment-change',
    );
  }

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const point = this.store.point;
    if (point === null) {
      this.show({ ...this.view, status: this.view.figures ? 'stale' : 'invalid' });
      return;
    }
    try {
      const answer = await this.store.assess(point);
      if (request !== this.request) return;
      const base = {
        verdict: answer.verdict,
        reasons: answer.reasons,
        permitted: answer.permitted_level,
        assessment: answer,
        imp: point.imp,
      };
      this.show(
        answer.result.defined
          ? { ...base, status: 'ok', figures: answer.result }
          : { ...base, status: 'out-of-range' },
      );
      // A user-timing mark when the answer is on screen, for the page benchmark.
      await this.updateComplete;
      performance.mark(RESULT_MARK);
    } catch (error) {
      if (request !== this.request) return;
      this.show({ ...this.view, status: 'error', message: failureText(error) });
    }
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-accuracy-panel': LcrAccuracyPanel;
  }
  interface HTMLElementEventMap {
    'assessment-change': CustomEvent<AssessmentChange>;
  }
}
