// SPDX-License-Identifier: MIT
// The accuracy of the point the settings describe, with the assessment's verdict.
import '../components/expander/expander';

import type { Assessment } from '../assessment';
import type { Figures } from '../compose';
import {
  LitElement,
  css,
  customElement,
  html,
  nothing,
  property,
  state,
} from '../components/input/input';
import { emitChange } from '../components/input/input';
import { failureText } from '../compose';
import { FIGURE_NAMES, figureText, impedanceLimits } from '../format';
import { type Freshness, freshness, pointKey } from '../freshness';
import { Latest } from '../latest';
import { type Point, SettingsController, SettingsStore } from '../settings';
import { accuracyReport } from './accuracyShare';
import { PrintedWhileShown, shareButtons, shareStyles } from './share';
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
  /** The answer for new settings is on its way; the assessment is the earlier one. */
  pending: boolean;
}

interface AccuracyView extends BannerState {
  figures?: Figures;
  assessment?: Assessment;
  /** The impedance the figures belong to, for the prefix of the limits. */
  imp?: number;
  /** The point the answer is for (its key), to tell whether it is still the settings'. */
  key?: string;
  point?: Point;
}

/** What the figures hold in DC resistance mode, where there is no phase to measure. */
const DC_NOTE =
  'DC resistance: a DC measurement has no phase. The phase and D figures are the resistance ' +
  'accuracy read as an angle, for comparison with AC. The frequency sets no accuracy row here, ' +
  "but the model's frequency factor, calibration band and current-bias corner still follow it.";

@customElement('lcr-accuracy-panel')
export class LcrAccuracyPanel extends LitElement {
  static override styles = [
    sectionStyles,
    bannerStyles,
    shareStyles,
    css`
      /* In DC resistance mode the phase and D figures are a reading of the resistance accuracy. */
      dd.dc {
        font-weight: 400;
        color: var(--muted);
      }
    `,
  ];

  @property({ attribute: false }) store = new SettingsStore();
  @state() private view: AccuracyView = { status: 'pending' };
  private readonly latest = new Latest();

  constructor() {
    super();
    new SettingsController(
      this,
      () => this.store,
      () => void this.recalculate(),
    );
    // Ctrl+P and the browser's Print on this tab print its report, not the squashed screen.
    new PrintedWhileShown(this, () => {
      const { assessment, point } = this.view;
      if (!assessment || !point) return null;
      return { report: accuracyReport(point, assessment, this.shown().fresh !== 'current') };
    });
  }

  /** The view as it stands against the settings now: stale or updating while they differ. */
  private shown(): { view: AccuracyView; fresh: Freshness } {
    const view = this.view;
    if (view.status === 'error') return { view, fresh: 'current' };
    const fresh = freshness(this.store, view.key ?? null);
    const answered = view.status === 'ok' || view.status === 'out-of-range';
    if (fresh === 'stale') {
      return { view: { ...view, status: view.figures ? 'stale' : 'invalid' }, fresh };
    }
    if (fresh === 'pending') {
      return { view: answered ? { ...view, updating: true } : { status: 'pending' }, fresh };
    }
    return { view, fresh };
  }

  protected override render() {
    const { view, fresh } = this.shown();
    const f = view.status === 'out-of-range' ? undefined : view.figures;
    const instead = view.assessment?.instead ?? {};
    const dc = view.assessment?.breakdown?.mode === 'RDC' && f !== undefined;
    const dcOnly = (key: string) =>
      dc && (key === 'pha_acc' || key === 'abs_pha' || key === 'abs_d');
    const figure = (key: 'imp_acc' | 'abs_acc' | 'pha_acc' | 'abs_pha' | 'abs_d') => html`
      <dt>${FIGURE_NAMES[key]}</dt>
      <dd data-figure=${key} class=${dcOnly(key) ? 'dc' : ''}>
        ${figureText(key, f?.[key], instead[key])}
      </dd>
    `;
    const classes = [
      view.status === 'stale' || view.status === 'error' ? 'stale' : '',
      view.updating ? 'updating' : '',
    ];
    return html`<section aria-labelledby="accuracy-heading" class=${classes.join(' ').trim()}>
      <h2 id="accuracy-heading">Accuracy</h2>
      ${banner(view)}
      <dl
        id="accuracy-figures"
        data-status=${view.status}
        data-fresh=${fresh}
        data-verdict=${view.updating ? '' : (view.verdict ?? '')}
        aria-busy=${view.updating ? 'true' : 'false'}
      >
        ${figure('imp_acc')} ${figure('abs_acc')} ${figure('pha_acc')} ${figure('abs_pha')}
        ${figure('abs_d')}
        <dt>Impedance limits</dt>
        <dd data-figure="limits" class="limits">${impedanceLimits(f, view.imp, instead.lower)}</dd>
      </dl>
      ${dc ? html`<p class="note" id="dc-note">${DC_NOTE}</p>` : nothing}
      <lcr-expander heading="About these figures" ?expanded=${ROOMY.matches}>
        <p>
          The impedance measurement accuracy is the instrument's accuracy at these settings; the
          absolute accuracy adds the calibration accuracy of the measurement range.
        </p>
        <p>
          The phase accuracy is the impedance accuracy read as an angle; D is the dissipation
          factor. The true impedance lies between the limits.
        </p>
      </lcr-expander>
      ${
        view.assessment && view.point
          ? shareButtons(this, 'impedance-report', () => ({
              report: accuracyReport(
                this.view.point!,
                this.view.assessment!,
                this.shown().fresh !== 'current',
              ),
              answer: this.view.assessment ?? null,
            }))
          : nothing
      }
    </section>`;
  }

  private sent: AssessmentChange | undefined;

  protected override updated(): void {
    // Tell the page each time what is shown changes, its freshness included.
    const { view, fresh } = this.shown();
    const change: AssessmentChange = {
      assessment: view.assessment ?? null,
      imp: view.imp ?? 0,
      stale: view.status === 'stale' || view.status === 'error',
      pending: fresh === 'pending',
    };
    const sent = this.sent;
    if (
      sent &&
      sent.assessment === change.assessment &&
      sent.imp === change.imp &&
      sent.stale === change.stale &&
      sent.pending === change.pending
    ) {
      return;
    }
    this.sent = change;
    emitChange<AssessmentChange>(this, change, 'assessment-change');
  }

  private show(view: AccuracyView): void {
    this.view = view;
  }

  private async recalculate(): Promise<void> {
    const signal = this.latest.begin(this.store.signal);
    const point = this.store.point;
    if (point === null) {
      // render() tells stale from the settings themselves; nothing to ask.
      this.requestUpdate();
      return;
    }
    try {
      const answer = await this.store.assess(point);
      if (signal.aborted) return;
      const base = {
        verdict: answer.verdict,
        reasons: answer.reasons,
        permitted: answer.permitted_level,
        assessment: answer,
        imp: point.imp,
        key: pointKey(point),
        point,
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
      if (signal.aborted) return;
      this.show({
        ...this.view,
        status: 'error',
        message: failureText(error),
        key: pointKey(point),
      });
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
