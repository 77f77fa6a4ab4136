// SPDX-License-Identifier: MIT
// The accuracy of the point the settings describe.
import '../components/expander/expander';

import { LitElement, customElement, html, property, state } from '../components/input/input';
import { type Figures, accuracyAt, failureText } from '../compose';
import { degrees, dissipation, impedanceLimits, percent } from '../format';
import { SettingsController, SettingsStore } from '../settings';
import { type Status, banner } from './banner';
import { bannerStyles, sectionStyles } from './styles';

/** The full-size window, which has room to show the explanations open. */
const ROOMY = matchMedia('(min-width: 1400px) and (min-height: 900px)');
/** The performance mark set each time a new accuracy answer is shown. */
export const RESULT_MARK = 'lcr-accuracy-result';

interface AccuracyView {
  status: Status;
  figures?: Figures;
  /** The impedance the figures belong to, for the prefix of the limits. */
  imp?: number;
  reasons?: string[];
  message?: string;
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
    return html`<section
      aria-labelledby="accuracy-heading"
      class=${view.status === 'stale' || view.status === 'error' ? 'stale' : ''}
    >
      <h2 id="accuracy-heading">Accuracy</h2>
      ${banner(view.status, view.reasons, view.message)}
      <dl id="accuracy-figures" data-status=${view.status}>
        <dt>Impedance accuracy</dt>
        <dd data-figure="imp_acc">${percent(f?.imp_acc)}</dd>
        <dt>Absolute impedance accuracy</dt>
        <dd data-figure="abs_acc">${percent(f?.abs_acc)}</dd>
        <dt>Phase accuracy</dt>
        <dd data-figure="pha_acc">${degrees(f?.pha_acc)}</dd>
        <dt>Absolute phase accuracy</dt>
        <dd data-figure="abs_pha">${degrees(f?.abs_pha)}</dd>
        <dt>Absolute D accuracy</dt>
        <dd data-figure="abs_d">${dissipation(f?.abs_d)}</dd>
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${impedanceLimits(f, view.imp)}</dd>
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

  private async recalculate(): Promise<void> {
    const request = ++this.request;
    const point = this.store.point;
    if (point === null) {
      this.view = { ...this.view, status: this.view.figures ? 'stale' : 'invalid' };
      return;
    }
    try {
      const accuracy = await accuracyAt(point);
      if (request !== this.request) return;
      this.view = accuracy.defined
        ? { status: 'ok', figures: accuracy.figures, imp: point.imp }
        : { ...this.view, status: 'out-of-range', reasons: accuracy.reasons };
      // A user-timing mark when the answer is on screen, for the page benchmark.
      await this.updateComplete;
      performance.mark(RESULT_MARK);
    } catch (error) {
      if (request !== this.request) return;
      this.view = { ...this.view, status: 'error', message: failureText(error) };
    }
  }
}

declare global {
  interface HTMLElementTagNameMap {
    'lcr-accuracy-panel': LcrAccuracyPanel;
  }
}
