// SPDX-License-Identifier: MIT
// Styles the panels share: the card of a section, its heading, the figure lists and the banner.
import { css } from '../components/input/input';

export const sectionStyles = css`
  :host {
    display: block;
    min-width: 0;
  }
  section {
    background: var(--surface);
    border: 1px solid var(--border);
    border-radius: 10px;
    padding: 14px 16px;
    min-width: 0;
  }
  h2 {
    font-size: 1rem;
    margin: 0 0 10px;
  }
  .grid {
    display: grid;
    grid-template-columns: repeat(2, minmax(0, 1fr));
    gap: 6px 16px;
  }
  .grid .wide {
    grid-column: 1 / -1;
  }
  .row {
    display: grid;
    grid-template-columns: minmax(0, 1fr) auto;
    gap: 8px;
    align-items: start;
  }
  .label-spacer {
    display: block;
    font-size: 0.8125rem;
    margin-bottom: 4px;
  }
  .note {
    margin: 8px 0 0;
    font-size: 0.8125rem;
    color: var(--muted);
  }
  dl {
    margin: 0;
    display: grid;
    grid-template-columns: auto 1fr;
    gap: 4px 16px;
    align-items: baseline;
  }
  dt {
    color: var(--muted);
  }
  dd {
    margin: 0;
    white-space: nowrap;
    text-align: right;
    font-size: 1.25rem;
    font-weight: 600;
    font-variant-numeric: tabular-nums;
  }
  dd.limits {
    white-space: normal;
    overflow-wrap: anywhere;
    grid-column: 1 / -1;
    font-size: 1.1rem;
    margin-top: -4px;
  }
  lcr-expander {
    margin-top: 12px;
  }
  lcr-expander p {
    margin: 4px 0;
  }
  @media (min-width: 1400px) and (min-height: 900px) {
    section {
      padding: 20px 24px;
    }
    .grid {
      gap: 12px 24px;
    }
    dl {
      gap: 10px 24px;
    }
    dd {
      font-size: 1.5rem;
    }
    dd.limits {
      font-size: 1.3rem;
    }
    h2 {
      margin-bottom: 16px;
    }
  }
`;

export const bannerStyles = css`
  .banner {
    display: flex;
    gap: 10px;
    align-items: flex-start;
    border-radius: 8px;
    padding: 8px 12px;
    margin-bottom: 12px;
    font-size: 0.875rem;
    border: 1px solid var(--border);
  }
  .banner img {
    width: 24px;
    height: 24px;
    flex: none;
  }
  .banner .sign {
    flex: none;
    width: 24px;
    height: 24px;
    border-radius: 50%;
    display: grid;
    place-items: center;
    font-weight: 700;
    color: var(--surface);
    background: var(--sign, var(--muted));
  }
  .banner .sign svg {
    fill: none;
    stroke: currentColor;
    stroke-width: 2.6;
    stroke-linecap: round;
    stroke-linejoin: round;
  }
  .banner.level_not_permitted .sign svg {
    fill: currentColor;
    stroke-width: 1.2;
  }
  .banner strong {
    display: block;
  }
  .banner ul,
  .banner p {
    margin: 4px 0 0;
  }
  .banner ul {
    padding-left: 18px;
  }
  .banner.guaranteed {
    border-color: var(--ok);
    color: var(--ok);
    --sign: var(--ok);
  }
  .banner.no_guarantee {
    border: 2px dashed var(--caution);
    color: var(--caution-text);
    background: repeating-linear-gradient(135deg, var(--caution-bg) 0 8px, transparent 8px 16px);
  }
  .banner.no_guarantee {
    --sign: var(--caution);
  }
  .banner.level_not_permitted {
    border: 2px solid var(--level);
    color: var(--level-text);
    background: var(--level-bg);
  }
  .banner.level_not_permitted {
    --sign: var(--level);
  }
  .banner.beyond_meaning {
    border: 2px solid var(--error);
    color: var(--error);
    background: var(--error-bg);
    --sign: var(--error);
  }
  .banner.out-of-range {
    background: var(--warn-bg);
    border: 2px solid var(--warn-border);
    color: var(--warn-text);
  }
  .banner.error {
    border: 2px solid var(--error);
    color: var(--error);
  }
  .banner.pending {
    color: var(--muted);
  }
  .banner.stale {
    color: var(--stale-text);
    background: var(--stale-bg);
    border: 2px dashed var(--stale);
  }
  .banner.stale {
    --sign: var(--stale);
  }
  .banner.updating {
    color: var(--stale-text);
    border: 2px dashed var(--stale);
    --sign: var(--stale);
  }
  /* Figures whose answer is on its way: faded, so that none is read in the meantime. */
  .updating dd {
    color: var(--stale);
    opacity: 0.6;
  }
  /* Figures the data sheet does not stand behind: plain weight and muted, below their banner. */
  dl[data-verdict='level_not_permitted'] dd,
  dl[data-verdict='beyond_meaning'] dd,
  dl[data-verdict='no_guarantee'] dd {
    font-weight: 400;
    color: var(--muted);
  }
  /* Stale figures: greyed, struck through lightly and striped, so no one reads them as current. */
  .stale dl {
    background: repeating-linear-gradient(135deg, var(--stale-bg) 0 6px, transparent 6px 12px);
    border-radius: 6px;
  }
  .stale dd {
    color: var(--stale);
    text-decoration: line-through 1px;
    font-style: italic;
  }
`;
