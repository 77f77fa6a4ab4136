// SPDX-License-Identifier: MIT
// What would resolve the ESR of a lossy part where the settings cannot: single changes of the
// settings tried in turn, and the note that offers them.
import { type ComponentAnswer, type ComponentPart, component } from '../bridge';
import { emitChange, html, nothing } from '../components/input/input';
import { dissipation } from '../format';
import { formatFixed } from '../lib/arb_and_log';
import { type Point, pointArgs } from '../settings';
import { formatValue } from './componentFormat';
import type { ShowMap, Suggestion } from './componentView';

/** Settings changes tried for a loss that cannot be resolved, with their labels. */
function alternatives(p: Point): Array<[string, Partial<Point>]> {
  const out: Array<[string, Partial<Point>]> = [];
  if (p.speed !== 'slow') out.push(['slow speed', { speed: 'slow' }]);
  if (p.cable !== '0m') out.push(['no cable', { cable: '0m' }]);
  if (p.speed !== 'slow' && p.cable !== '0m') {
    out.push(['slow speed and no cable', { speed: 'slow', cable: '0m' }]);
  }
  out.push([
    p.src_imp === '100R' ? '10 Ω source' : '100 Ω source',
    { src_imp: p.src_imp === '100R' ? '10R' : '100R' },
  ]);
  for (const f of [p.freq / 10, p.freq * 10]) {
    out.push([`${formatValue(f, 'Hz')} (if D stays the same)`, { freq: f }]);
  }
  return out;
}

export /** Whether to look for settings that resolve the loss: a lossy part whose ESR is unresolved. */
function needsResolving(a: ComponentAnswer, part: ComponentPart): boolean {
  const given = part.d != null || part.q != null || part.phase != null;
  return given && a.quantities !== null && a.quantities.Rs?.resolved === false;
}

/**
 * The changes that would resolve the ESR, each with its D accuracy; null when `current` says a
 * newer request took over.
 */
export async function findSuggestions(
  point: Point,
  part: ComponentPart,
  current: () => boolean,
): Promise<Suggestion[] | null> {
  const found: Suggestion[] = [];
  for (const [label, change] of alternatives(point)) {
    try {
      const settings = pointArgs({ ...point, ...change, mode: 'AC' });
      const other = await component(settings, part, null);
      if (other.quantities?.Rs?.resolved && other.result.defined) {
        found.push({ label, abs_d: other.result.abs_d, change });
      }
    } catch {
      // A change the instrument does not cover is simply no suggestion.
    }
    if (!current()) return null;
  }
  return found;
}

/** The note under an unresolved ESR: why, the changes found, and the way to the map. */
export function resolveNote(
  host: HTMLElement,
  a: ComponentAnswer | undefined,
  suggestions: Suggestion[] | null | undefined,
  apply: (change: Partial<Point>) => void,
) {
  if (!a?.quantities || suggestions === undefined) return nothing;
  const d = a.quantities.D?.nominal ?? null;
  return html`<div class="resolve" id="component-resolve" role="note">
    <p>
      <strong>The ESR (and D) cannot be resolved at these settings:</strong> the D accuracy
      ${dissipation(a.result.defined ? a.result.abs_d : undefined, {
        instead: a.assessment.instead.abs_d,
      })}
      is not below the part's D of ${formatValue(d, '')}.
    </p>
    ${
      suggestions === null
        ? html`<p>Looking for settings that resolve it…</p>`
        : suggestions.length > 0
          ? html`<p>These settings would resolve it:</p>
              <ul>
                ${suggestions.map(
                  (s) =>
                    html`<li>
                      ${s.label}: D accuracy ± ${formatFixed(s.abs_d, 5)}
                      <button type="button" class="apply" @click=${() => apply(s.change)}>
                        Apply
                      </button>
                    </li>`,
                )}
              </ul>`
          : html`<p>No single change of speed, cable, source or frequency resolves it.</p>`
    }
    <p>
      The accuracy map on the Impedance accuracy tab shows where the D accuracy is below
      ${formatValue(d, '')} for the part's |Z| and frequency.
      <button
        type="button"
        class="apply"
        @click=${() =>
          emitChange<ShowMap>(host, { imp: a.part.impedance, freq: a.part.frequency }, 'show-map')}
      >
        Open the accuracy map
      </button>
    </p>
  </div>`;
}
