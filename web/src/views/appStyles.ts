// SPDX-License-Identifier: MIT
// The page's frame: its header, the tabs and each tab's panel grid.
import { css } from '../components/input/input';

export const appStyles = css`
  :host {
    display: flex;
    flex-direction: column;
    height: 100vh;
    overflow: hidden;
  }
  header {
    display: flex;
    align-items: center;
    gap: 12px;
    padding: 10px 20px;
    background: var(--surface);
  }
  header img {
    width: 32px;
    height: 32px;
  }
  h1 {
    font-size: 1.15rem;
    margin: 0;
    flex: 1;
  }
  header .said {
    max-width: 48ch;
    font-size: 0.75rem;
    color: var(--muted);
  }
  button.reset {
    font: inherit;
    font-size: 0.8125rem;
    padding: 3px 10px;
    border-radius: 6px;
    border: 1px solid var(--border);
    background: var(--field);
    color: var(--text);
    cursor: pointer;
  }
  button.reset:focus-visible {
    outline: 2px solid var(--focus);
    outline-offset: 2px;
  }
  p.core-failed {
    margin: 0;
    padding: 16px 20px;
    background: var(--bg);
    color: var(--text);
  }
  p.dropped {
    margin: 0;
    padding: 6px 20px;
    font-size: 0.8125rem;
    background: var(--surface);
    color: var(--muted);
  }
  lcr-tabs {
    flex: 1;
    background: var(--surface);
  }
  .panel {
    display: grid;
    grid-template-columns: minmax(0, 1.15fr) minmax(0, 1fr);
    gap: 16px;
    padding: 16px 20px;
    background: var(--bg);
    height: 100%;
    box-sizing: border-box;
    overflow: auto;
    align-content: start;
  }
  .panel.map {
    grid-template-columns: minmax(0, 1fr) minmax(0, 1fr);
    /* A low window scrolls the tab rather than squeeze the map and the curves. */
    grid-template-rows: auto auto minmax(560px, 1fr);
    align-content: stretch;
    gap: 12px;
    padding: 12px 20px;
  }
  /* Where the curves stack (a narrow panel), their column needs the room of both. */
  @media (max-width: 1240px) {
    .panel.map {
      grid-template-rows: auto auto minmax(940px, 1fr);
    }
  }
  .panel.budget {
    grid-template-columns: minmax(0, 0.85fr) minmax(0, 1.3fr);
  }
  /* The map and the curves while a field is invalid or an edit has not gone out yet: their
       figures are for earlier settings, so they fade and say so. */
  lcr-map-panel,
  lcr-curves-panel {
    position: relative;
    transition: opacity 0.12s;
  }
  [data-fresh='pending'] {
    opacity: 0.6;
  }
  [data-fresh='stale'] {
    opacity: 0.45;
    filter: grayscale(1);
  }
  [data-fresh='stale']::after {
    content: 'Stale: for earlier settings. Correct the marked field.';
    position: absolute;
    top: 10px;
    right: 12px;
    padding: 2px 8px;
    border: 2px dashed var(--stale);
    border-radius: 6px;
    background: var(--stale-bg);
    color: var(--stale-text);
    font-size: 0.8125rem;
    font-weight: 600;
  }
  .panel .wide {
    grid-column: 1 / -1;
  }
  .advice-link {
    margin: 0;
    display: flex;
    align-items: center;
    gap: 10px;
    font-size: 0.875rem;
    color: var(--muted);
  }
  .advice-link button {
    white-space: nowrap;
  }
  .column {
    display: flex;
    flex-direction: column;
    gap: 16px;
    min-width: 0;
  }
  @media (min-width: 1400px) and (min-height: 900px) {
    .panel,
    .column {
      gap: 24px;
    }
    .panel {
      padding: 24px 32px;
    }
  }
`;
