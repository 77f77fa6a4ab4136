// SPDX-License-Identifier: MIT
// The "Best settings" panel's answer: each proposal with its actions, or what limits a target
// nothing meets.
import type { AdviceAnswer, AdviceTarget, Proposal } from '../advice';
import type { AdviceField } from './adviceFormat';
import { html, nothing } from '../components/input/input';
import { VERDICT_TEXTS } from '../description';
import { accuracyText, figureText, levelText, proposalTitle, targetText } from './adviceFormat';

/** What the panel shows of its search. */
export type AdviceView =
  | { status: 'pending' | 'invalid'; answer?: AdviceAnswer; why?: string }
  | { status: 'ok'; answer: AdviceAnswer }
  | { status: 'refused'; field: AdviceField; message: string }
  | { status: 'error'; message: string };

/** What a proposal's buttons do. */
export interface ProposalActions {
  apply(p: Proposal): void;
  showMap(p: Proposal): void;
  /** Lists every proposal, not only the first few. */
  showAll(): void;
}

/** Proposals listed before "Show all": a band's ties at one speed can be many. */
export const FIRST_PROPOSALS = 5;

/** One proposal: its settings, figures and level at the part, and what to do with it. */
export function renderProposal(
  p: Proposal,
  i: number,
  a: AdviceAnswer,
  target: AdviceTarget | null,
  actions: ProposalActions,
) {
  const title = proposalTitle(p);
  return html`<li data-proposal=${i}>
    <div class="title" id=${`advice-${i}`}>${title}</div>
    <div class="figures">
      <strong>${target ? figureText(target, p, a.uncertainty_of) : ''}</strong>
      <span>${accuracyText(p)}</span>
      <span>${VERDICT_TEXTS[p.verdict].words}</span>
      <span>${levelText(p)}</span>
    </div>
    ${p.warning ? html`<div class="warning" role="note">${p.warning}</div>` : nothing}
    <div class="actions">
      <button type="button" aria-describedby=${`advice-${i}`} @click=${() => actions.apply(p)}>
        Apply
      </button>
      <button type="button" aria-describedby=${`advice-${i}`} @click=${() => actions.showMap(p)}>
        Show on the map
      </button>
    </div>
  </li>`;
}

/** A target nothing meets: the best reached and what limits it, in words. */
export function renderUnmet(
  a: AdviceAnswer,
  target: AdviceTarget | null,
  showMap: (p: Proposal) => void,
) {
  return html`<div class="unmet" role="status" id="advice-unmet">
    <p>
      <strong>No setting meets ${target ? targetText(target) : 'the target'}</strong>
      (${a.searched} settings searched).
    </p>
    ${
      a.best && target
        ? html`<p>
            The best reached: ${proposalTitle(a.best)},
            ${figureText(target, a.best, a.uncertainty_of)}.
            <button type="button" @click=${() => showMap(a.best!)}>Show on the map</button>
          </p>`
        : nothing
    }
    ${a.limit ? html`<p class="limit">${a.limit}</p>` : nothing}
  </div>`;
}

/** The search's state: its answer, why there is none, or the refusal (shown at its field). */
export function renderAnswer(
  v: AdviceView,
  target: AdviceTarget | null,
  actions: ProposalActions,
  all: boolean,
) {
  if (v.status === 'error') {
    return html`<p class="field-error" role="alert">No advice: ${v.message}</p>`;
  }
  if (v.status === 'refused') return nothing;
  const a = v.answer;
  const busy = v.status === 'pending';
  if (v.status === 'invalid' && !a) return html`<p class="note">${v.why}</p>`;
  if (!a) return html`<p class="note" id="advice-status">Searching the settings…</p>`;
  return html`<div id="advice-result" class=${busy ? 'stale' : ''} data-status=${v.status}>
    ${v.status === 'invalid' ? html`<p class="note">${v.why}</p>` : nothing}
    ${
      a.proposals.length === 0
        ? renderUnmet(a, target, (p) => actions.showMap(p))
        : html`<p class="note" id="advice-status">
              ${a.proposals.length === 1 ? 'One setting meets' : `${a.proposals.length} settings meet`}
              ${target ? targetText(target) : 'the target'}, fastest first (${a.searched}
              searched${a.condition ? `; ${a.condition.description}` : ''}).
            </p>
            <ol class="proposals" aria-label="Proposed settings">
              ${a.proposals
                .slice(0, all ? undefined : FIRST_PROPOSALS)
                .map((p, i) => renderProposal(p, i, a, target, actions))}
            </ol>
            ${
              !all && a.proposals.length > FIRST_PROPOSALS
                ? html`<button type="button" class="more" @click=${() => actions.showAll()}>
                    Show all ${a.proposals.length}
                  </button>`
                : nothing
            }`
    }
  </div>`;
}
