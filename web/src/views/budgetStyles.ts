// SPDX-License-Identifier: MIT
// The look of the "Uncertainty and decision" tab: its fields, the rows' editor, the budget's
// table, the Monte Carlo flag and the decision's colour.
import { css } from '../components/input/input';

export const budgetStyles = css`
  :host {
    display: contents;
  }
  .column {
    display: flex;
    flex-direction: column;
    gap: 16px;
    min-width: 0;
  }
  label {
    display: flex;
    flex-direction: column;
    gap: 4px;
    font-size: 0.8125rem;
  }
  input,
  select,
  button {
    font: inherit;
    font-size: 0.875rem;
    color: var(--text);
    background: var(--field);
    border: 1px solid var(--border);
    border-radius: 6px;
    padding: 5px 7px;
    min-width: 0;
  }
  button {
    cursor: pointer;
  }
  input:focus-visible,
  select:focus-visible,
  button:focus-visible {
    outline: 2px solid var(--focus);
    outline-offset: 1px;
  }
  input[aria-invalid='true'] {
    border-color: var(--error);
  }
  .fields {
    display: grid;
    grid-template-columns: repeat(3, minmax(0, 1fr));
    gap: 8px 12px;
  }
  /* A label on two lines keeps its field level with the others of the row. */
  .fields label {
    justify-content: space-between;
  }
  /* A narrow window scrolls the budget's columns inside its card, never past its border. */
  .table-scroll {
    overflow-x: auto;
  }
  table {
    width: 100%;
    border-collapse: collapse;
    font-size: 0.8125rem;
    font-variant-numeric: tabular-nums;
  }
  th,
  td {
    text-align: left;
    padding: 4px 6px;
    border-bottom: 1px solid var(--border);
    vertical-align: top;
  }
  th {
    color: var(--muted);
    font-weight: 500;
  }
  td.n,
  th.n {
    text-align: right;
    white-space: nowrap;
  }
  table.edit td {
    padding: 3px 3px;
  }
  table.edit input,
  table.edit select {
    width: 100%;
    box-sizing: border-box;
  }
  .add {
    display: flex;
    gap: 8px;
    margin-top: 8px;
  }
  .terms {
    color: var(--muted);
    font-size: 0.75rem;
  }
  tr.has-terms td {
    border-bottom: none;
  }
  tr.terms-row td {
    padding-top: 0;
  }
  table.edit {
    table-layout: fixed;
  }
  table.edit col.name {
    width: 9em;
  }
  table.edit col.dof {
    width: 3.5em;
  }
  table.edit col.remove {
    width: 2.2em;
  }
  .problem {
    color: var(--error);
    font-size: 0.8125rem;
    margin: 8px 0 0;
  }
  .flag {
    margin: 10px 0 0;
    padding: 6px 10px;
    border-radius: 6px;
    font-size: 0.8125rem;
  }
  .flag.differs {
    background: var(--warn-bg);
    border: 1px solid var(--warn-border);
    color: var(--warn-text);
  }
  .flag.agrees {
    border: 1px solid var(--border);
    color: var(--muted);
  }
  .decision {
    font-size: 1.25rem;
    font-weight: 600;
    margin: 0 0 6px;
  }
  .decision[data-decision='pass'] {
    color: var(--ok);
  }
  .decision[data-decision='fail'] {
    color: var(--error);
  }
  .decision[data-decision^='conditional'] {
    color: var(--caution);
  }
  .stale table,
  .stale dl {
    opacity: 0.6;
  }
`;
