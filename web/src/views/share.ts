// SPDX-License-Identifier: MIT
// Keeping and sharing a tab's report: the Copy, Export JSON, Export CSV and Print buttons. The
// report's data and forms (shareReport) and its printed page (sharePrint) live beside; the tabs
// take all three through this module.
import { css, html } from '../components/input/input';
import { printReport } from './printing';
import { type Report, madeNow, reportCsv, reportJson, reportText } from './shareReport';

export * from './shareReport';
export { buildPrintReport, chartsDrawn } from './sharePrint';
export { PrintedWhileShown, printReport } from './printing';

export const shareStyles = css`
  .share {
    display: flex;
    flex-wrap: wrap;
    gap: 8px;
    margin-top: 12px;
    align-items: center;
  }
  .share button {
    font: inherit;
    font-size: 0.875rem;
    padding: 4px 12px;
    border-radius: 6px;
    border: 1px solid var(--border);
    background: var(--field);
    color: var(--text);
    cursor: pointer;
  }
  .share button:focus-visible {
    outline: 2px solid var(--focus);
    outline-offset: 2px;
  }
  .share .done {
    font-size: 0.8125rem;
    color: var(--muted);
  }
`;

/** Puts `text` on the clipboard. */
export async function copyText(text: string): Promise<void> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return;
    }
  } catch (error) {
    // Refused (an engine that wants a permission, a page not held secure): the copy command may
    // still be allowed.
    if (!copyBySelection(text)) throw error;
    return;
  }
  if (!copyBySelection(text)) throw new Error('The clipboard refused the text');
}

// Engines without the asynchronous clipboard: a selected text area and the copy command.
function copyBySelection(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  document.body.append(area);
  area.select();
  const copied = document.execCommand('copy');
  area.remove();
  return copied;
}

function download(name: string, type: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}

/** What the Copy, Export and Print buttons keep: a report, the answer behind it, the charts. */
export interface Shared {
  report: Report;
  /** Written beside the report in the JSON export. */
  answer: unknown;
  charts?: HTMLElement[];
}

/** The Copy, Export and Print buttons, for a view whose report `shared` answers; `name` is the
 * exports' file name without its extension. */
export function shareButtons(host: HTMLElement, name: string, made: () => Shared) {
  const shared = (): Shared => {
    const s = made();
    return { ...s, report: { ...s.report, made: madeNow() } };
  };
  const say = (text: string) => {
    const status = host.shadowRoot?.querySelector('#share-status');
    if (status) status.textContent = text;
  };
  return html`<div class="share" role="group" aria-label="Keep and share">
    <button
      type="button"
      @click=${async () => {
        try {
          await copyText(reportText(shared().report));
          say('Copied as text');
        } catch (error) {
          say(`Not copied: ${error instanceof Error ? error.message : String(error)}`);
        }
      }}
    >
      Copy
    </button>
    <button
      type="button"
      @click=${() => {
        const { report: r, answer } = shared();
        download(`${name}.json`, 'application/json', reportJson(r, answer));
        say('Saved as JSON');
      }}
    >
      Export JSON
    </button>
    <button
      type="button"
      @click=${() => {
        download(`${name}.csv`, 'text/csv', reportCsv(shared().report));
        say('Saved as CSV');
      }}
    >
      Export CSV
    </button>
    <button
      type="button"
      @click=${async () => {
        const { report, charts } = shared();
        await printReport({ report, ...(charts ? { charts } : {}) }, (busy) =>
          say(busy ? 'Drawing the charts for the report…' : ''),
        );
      }}
    >
      Print
    </button>
    <span class="done" id="share-status" role="status" aria-live="polite"></span>
  </div>`;
}
