// SPDX-License-Identifier: MIT
// Keeping and sharing a tab's report: copy as text, export as JSON and CSV, and a one-page printed
// report (which a browser can also save as PDF). The component and budget tabs use it alike.
import { BIASES, DEVICES, SOURCES, SPEEDS, labelOf } from '../choices';
import { css, html } from '../components/input/input';
import { csvText } from '../csv';
import { VERSION } from '../generated/description';
import type { SettingsStore } from '../settings';
import { formatValue } from './componentFormat';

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

/** Everything a report holds, as plain data. */
export interface Report {
  title: string;
  settings: Array<[string, string]>;
  figures: Array<[string, string]>;
  verdict: string;
  quantities: Array<[string, string, string]>;
  /** The title of the quantities' section, where they are not a part's quantities. */
  quantitiesTitle?: string;
  tolerance: Array<[string, string]>;
  /** How the accuracy came about: the steps of the composition with their numbers. */
  breakdown: Array<[string, string]>;
  notes: string[];
  /** The title of the printed charts' section. */
  chartsTitle?: string;
  /** When and by which version of the program the report was made. */
  made?: Made;
}

export interface Made {
  /** ISO 8601, local time with its offset: "2027-01-03T12:04+01:00". */
  date: string;
  version: string;
}

/** Now, and this program's version. */
export function madeNow(now = new Date()): Made {
  const two = (n: number) => String(Math.abs(n)).padStart(2, '0');
  const offset = -now.getTimezoneOffset();
  const date =
    `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}` +
    `T${two(now.getHours())}:${two(now.getMinutes())}` +
    `${offset < 0 ? '-' : '+'}${two(Math.trunc(offset / 60))}:${two(offset % 60)}`;
  return { date, version: VERSION };
}

function madeText(m: Made): string {
  return `Made ${m.date} by lcr-accuracy ${m.version}`;
}

/** The shared settings of a part's AC measurement, as a report's rows. */
export function acSettingsRows(store: SettingsStore): Array<[string, string]> {
  const c = store.choices;
  return [
    ['Model', labelOf(DEVICES, c.device)],
    ['Source impedance', labelOf(SOURCES, c.src_imp)],
    ['Frequency', formatValue(store.number('freq'), 'Hz', 6)],
    ['Test signal level', `${store.text('test_volt')} V`],
    ['Speed', labelOf(SPEEDS, c.speed)],
    ['Cable', c.cable === '1m' ? '1 m' : 'none'],
    ['DC bias', labelOf(BIASES, c.bias)],
    ['Mode', 'AC'],
    ['Ambient temperature', `${store.text('temperature')} °C`],
  ];
}

export function reportText(r: Report): string {
  const block = (title: string, rows: ReadonlyArray<readonly string[]>) =>
    rows.length === 0 ? [] : [title, ...rows.map((row) => `  ${row.join('  ')}`), ''];
  return [
    r.title,
    ...(r.made ? [madeText(r.made)] : []),
    '',
    ...block('Settings', r.settings),
    `Verdict: ${r.verdict}`,
    '',
    ...block('Figures', r.figures),
    ...block(r.quantitiesTitle ?? 'Quantities (nominal, true value)', r.quantities),
    ...block('Tolerance', r.tolerance),
    ...block('How the accuracy is calculated', r.breakdown),
    ...r.notes,
  ]
    .join('\n')
    .trimEnd()
    .concat('\n');
}

/** The report as CSV: section, name, value (and the interval for quantities). */
export function reportCsv(r: Report): string {
  const rows: string[][] = [['section', 'name', 'value', 'true value']];
  if (r.made) {
    rows.push(['report', 'date', r.made.date, ''], ['report', 'version', r.made.version, '']);
  }
  for (const [name, value] of r.settings) rows.push(['settings', name, value, '']);
  rows.push(['verdict', 'verdict', r.verdict, '']);
  for (const [name, value] of r.figures) rows.push(['figures', name, value, '']);
  for (const [name, nominal, interval] of r.quantities) {
    rows.push(['quantities', name, nominal, interval]);
  }
  for (const [name, value] of r.tolerance) rows.push(['tolerance', name, value, '']);
  for (const [name, value] of r.breakdown) rows.push(['breakdown', name, value, '']);
  for (const note of r.notes) rows.push(['notes', '', note, '']);
  return csvText(rows);
}

/** The report and the service's own answer, as JSON. */
export function reportJson(r: Report, answer: unknown): string {
  return `${JSON.stringify({ report: r, answer }, null, 2)}\n`;
}

async function copyText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    await navigator.clipboard.writeText(text);
    return;
  }
  // Engines without the asynchronous clipboard: a selected text area and the copy command.
  const area = document.createElement('textarea');
  area.value = text;
  document.body.append(area);
  area.select();
  const copied = document.execCommand('copy');
  area.remove();
  if (!copied) throw new Error('The clipboard refused the text');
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

const PRINT_ID = 'print-report';
let printSheetInstalled = false;

// The report lives in the document itself, outside the page's shadow roots; on paper only it
// shows. An adopted style sheet, as the page's policy refuses inline styles.
function installPrintSheet(): void {
  if (printSheetInstalled || document.adoptedStyleSheets === undefined) return;
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(`
@media screen {
  /* Off the screen but laid out, so the charts in it can measure themselves and draw. */
  #${PRINT_ID} { position: fixed; left: -10000px; top: 0; width: 182mm; visibility: hidden; }
}
#${PRINT_ID} .charts { display: grid; grid-template-columns: 1fr 1fr; gap: 4mm; }
#${PRINT_ID} .charts > * { display: block; height: 84mm; min-width: 0; overflow: hidden; }
@media print {
  @page { size: A4; margin: 10mm 12mm; }
  html, body { height: auto; background: #fff; color: #000; font-size: 8pt; line-height: 1.2; }
  body > *:not(#${PRINT_ID}) { display: none !important; }
  #${PRINT_ID} { display: block; font-family: Inter, system-ui, sans-serif; }
  #${PRINT_ID} h1 { font-size: 13pt; margin: 0 0 1mm; }
  #${PRINT_ID} h2 { font-size: 9.5pt; margin: 2.5mm 0 0.8mm; border-bottom: 0.3mm solid #000; }
  #${PRINT_ID} table { border-collapse: collapse; width: 100%; }
  #${PRINT_ID} td, #${PRINT_ID} th { text-align: left; padding: 0.2mm 1.5mm; vertical-align: top; }
  #${PRINT_ID} td.value { font-weight: 600; font-variant-numeric: tabular-nums; }
  #${PRINT_ID} .columns { display: grid; grid-template-columns: 1fr 1fr; gap: 0 8mm; }
  #${PRINT_ID} .verdict { font-weight: 700; font-size: 10pt; margin: 1mm 0; }
  #${PRINT_ID} ul { margin: 0; padding-left: 5mm; }
  #${PRINT_ID} .meta { color: #444; }
  #${PRINT_ID} { position: static; visibility: visible; width: auto; }
  #${PRINT_ID} section { break-inside: avoid; }
}`);
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  printSheetInstalled = true;
}

function table(rows: ReadonlyArray<readonly string[]>): HTMLTableElement {
  const t = document.createElement('table');
  for (const row of rows) {
    const tr = t.insertRow();
    row.forEach((cell, i) => {
      const td = tr.insertCell();
      td.textContent = cell;
      if (i > 0) td.className = 'value';
    });
  }
  return t;
}

function section(title: string, content: Node): HTMLElement {
  const s = document.createElement('section');
  const h = document.createElement('h2');
  h.textContent = title;
  s.append(h, content);
  return s;
}

/** Every canvas and SVG drawing below `root`, through shadow roots. */
function drawings(root: Element | ShadowRoot): Array<HTMLCanvasElement | SVGSVGElement> {
  const found: Array<HTMLCanvasElement | SVGSVGElement> = [];
  for (const el of root.querySelectorAll('*')) {
    if (el instanceof HTMLCanvasElement || el instanceof SVGSVGElement) found.push(el);
    if (el.shadowRoot) found.push(...drawings(el.shadowRoot));
  }
  return found;
}

/** Waits until each chart has drawn something (a canvas with a size, or an SVG), at most `ms`. */
export async function chartsDrawn(charts: readonly Element[], ms = 5000): Promise<boolean> {
  const drawn = () =>
    charts.every((c) =>
      drawings(c).some((d) =>
        // A chart drawn in SVG (a histogram) says it is an image; an icon is no chart.
        d instanceof SVGSVGElement ? d.getAttribute('role') === 'img' : d.width > 0 && d.height > 0,
      ),
    );
  for (let waited = 0; waited < ms; waited += 100) {
    if (drawn()) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return drawn();
}

/** Builds the printed report into the document; answers its element. */
export function buildPrintReport(r: Report, charts: readonly HTMLElement[] = []): HTMLElement {
  installPrintSheet();
  document.getElementById(PRINT_ID)?.remove();
  const root = document.createElement('div');
  root.id = PRINT_ID;
  const h1 = document.createElement('h1');
  h1.textContent = r.title;
  const meta = document.createElement('div');
  meta.className = 'meta';
  meta.textContent = madeText(r.made ?? madeNow());
  const verdict = document.createElement('div');
  verdict.className = 'verdict';
  verdict.textContent = r.verdict;
  const columns = document.createElement('div');
  columns.className = 'columns';
  columns.append(section('Settings', table(r.settings)), section('Figures', table(r.figures)));
  root.append(h1, meta, verdict, columns);
  if (r.quantities.length > 0) {
    root.append(
      section(
        r.quantitiesTitle ?? 'Quantities: nominal and where the true value lies',
        table(r.quantities.map(([a, b, c]) => [a, b, c])),
      ),
    );
  }
  if (r.tolerance.length > 0) root.append(section('Tolerance', table(r.tolerance)));
  if (r.breakdown.length > 0) {
    root.append(section('How the accuracy is calculated', table(r.breakdown)));
  }
  if (r.notes.length > 0) {
    const list = document.createElement('ul');
    for (const note of r.notes) {
      const li = document.createElement('li');
      li.textContent = note;
      list.append(li);
    }
    root.append(section('Notes', list));
  }
  if (charts.length > 0) {
    const box = document.createElement('div');
    box.className = 'charts';
    box.append(...charts);
    root.append(section(r.chartsTitle ?? "Accuracy map and curves at the part's point", box));
  }
  document.body.append(root);
  return root;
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
        const { report: r, charts = [] } = shared();
        buildPrintReport(r, charts);
        say(charts.length > 0 ? 'Drawing the charts for the report…' : '');
        await chartsDrawn(charts);
        say('');
        globalThis.print();
      }}
    >
      Print
    </button>
    <span class="done" id="share-status" role="status" aria-live="polite"></span>
  </div>`;
}
