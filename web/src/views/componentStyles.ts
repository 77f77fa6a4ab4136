// SPDX-License-Identifier: MIT
// The component tab's own styles: its two columns, the quantities table, the tolerance block.
import { css } from '../components/input/input';

export const componentStyles = css`
  :host {
    display: contents;
  }
  .column {
    display: grid;
    gap: 16px;
    align-content: start;
    min-width: 0;
  }
  .grid3 {
    display: grid;
    grid-template-columns: repeat(3, minmax(0, 1fr));
    gap: 6px 12px;
  }
  dd.primary {
    grid-column: 1 / -1;
    font-size: 1.5rem;
    text-align: left;
  }
  table {
    width: 100%;
    border-collapse: collapse;
    font-variant-numeric: tabular-nums;
    margin-top: 10px;
    font-size: 0.875rem;
  }
  th,
  td {
    text-align: left;
    padding: 2px 6px;
    border-bottom: 1px solid color-mix(in srgb, var(--border) 35%, transparent);
  }
  td.nominal,
  th {
    white-space: nowrap;
  }
  #component-tolerance dd {
    white-space: nowrap;
  }
  #component-tolerance {
    margin-top: 12px;
  }
  #component-tolerance dd {
    font-size: 1.05rem;
  }
  td.interval {
    text-align: right;
    font-weight: 600;
  }
  td.unresolved {
    color: var(--warn-text);
    font-weight: 500;
    text-align: right;
  }
  .outcome {
    display: inline-block;
    padding: 2px 10px;
    border-radius: 6px;
    font-weight: 700;
    border: 2px solid var(--border);
  }
  .outcome.pass {
    color: var(--ok);
    border-color: var(--ok);
  }
  .outcome.fail {
    color: var(--error);
    border-color: var(--error);
  }
  .outcome.undetermined {
    color: var(--warn-text);
    border-color: var(--warn-border);
  }
  .warning {
    color: var(--warn-text);
  }
  .stale td {
    color: var(--stale);
  }
  .resolve {
    margin: 10px 0 0;
    padding: 8px 12px;
    border: 2px solid var(--warn-border);
    background: var(--warn-bg);
    color: var(--warn-text);
    border-radius: 8px;
    font-size: 0.875rem;
  }
  .resolve button.apply {
    font: inherit;
    font-size: 0.8125rem;
    margin-left: 6px;
    padding: 0 8px;
    border-radius: 5px;
    border: 1px solid var(--warn-border);
    background: var(--field);
    color: var(--text);
    cursor: pointer;
  }
`;
