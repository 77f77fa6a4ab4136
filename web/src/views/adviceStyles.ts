// SPDX-License-Identifier: MIT
// The "Best settings" panel's own styles: the list of proposals, their actions, the unmet note.
import { css } from '../components/input/input';

export const adviceStyles = css`
  h2:focus {
    outline: none;
  }
  h2:focus-visible {
    outline: 2px solid var(--focus);
    outline-offset: 2px;
  }
  .pins {
    display: flex;
    flex-wrap: wrap;
    align-items: end;
    gap: 0 14px;
  }
  .pins .label-spacer {
    flex-basis: 100%;
  }
  .pair {
    display: grid;
    grid-template-columns: minmax(0, 1fr) minmax(0, 0.6fr);
    gap: 6px 12px;
  }
  .aside {
    align-self: end;
    margin: 0 0 10px;
  }
  .field-error {
    margin: 0;
    color: var(--error);
    font-size: 0.8125rem;
    font-weight: 500;
  }
  .proposals {
    list-style: none;
    margin: 6px 0 0;
    padding: 0;
    display: grid;
    gap: 6px;
  }
  .proposals li {
    border: 1px solid color-mix(in srgb, var(--border) 60%, transparent);
    border-radius: 8px;
    padding: 6px 10px;
    display: grid;
    grid-template-columns: minmax(0, 1fr) auto;
    gap: 2px 12px;
    align-items: center;
  }
  .proposals li:first-child {
    border-color: var(--ok);
  }
  .title {
    font-weight: 600;
  }
  .figures {
    grid-column: 1;
    display: flex;
    flex-wrap: wrap;
    gap: 0 12px;
    font-size: 0.8125rem;
    color: var(--muted);
    font-variant-numeric: tabular-nums;
  }
  .figures strong {
    color: var(--text);
  }
  .actions {
    grid-column: 2;
    grid-row: 1 / span 2;
    display: flex;
    gap: 6px;
  }
  .warning {
    grid-column: 1 / -1;
    color: var(--warn-text);
    font-size: 0.8125rem;
  }
  button {
    font: inherit;
    font-size: 0.8125rem;
    padding: 2px 10px;
    border-radius: 6px;
    border: 1px solid var(--border);
    background: var(--field);
    color: var(--text);
    cursor: pointer;
    white-space: nowrap;
  }
  button:focus-visible {
    outline: 2px solid var(--focus);
    outline-offset: 2px;
  }
  button.more {
    margin-top: 6px;
  }
  .unmet {
    margin-top: 8px;
    padding: 8px 12px;
    border: 2px solid var(--warn-border);
    background: var(--warn-bg);
    color: var(--warn-text);
    border-radius: 8px;
    font-size: 0.875rem;
  }
  .unmet p {
    margin: 0 0 4px;
  }
  .unmet p.limit {
    margin: 0;
  }
  .stale {
    color: var(--stale);
  }
`;
