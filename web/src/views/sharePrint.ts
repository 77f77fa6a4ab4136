// SPDX-License-Identifier: MIT
// The one-page printed report (which a browser can also save as PDF): built into the document
// outside the page's shadow roots, with the tab's charts once they have drawn.
import { LIGHT_COLOURS } from '../palette';
import { type Report, madeNow, madeText } from './shareReport';

const PRINT_ID = 'print-report';
let printSheetInstalled = false;

// The report lives in the document itself, outside the page's shadow roots; on paper only it
// shows. An adopted style sheet, as the page's policy refuses inline styles.
function installPrintSheet(): void {
  if (printSheetInstalled || document.adoptedStyleSheets === undefined) return;
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(`
/* On white paper in either theme: charts drawn for it read these colours. */
#${PRINT_ID} { color-scheme: light; ${LIGHT_COLOURS} print-color-adjust: exact; -webkit-print-color-adjust: exact; }
@media screen {
  /* Off the screen but laid out, so the charts in it can measure themselves and draw. */
  #${PRINT_ID} { position: fixed; left: -10000px; top: 0; width: 182mm; visibility: hidden; }
}
/* Each chart the page's width: a map or a curve at half of it is too small to read. */
#${PRINT_ID} .charts { display: grid; grid-template-columns: 1fr; gap: 4mm; }
#${PRINT_ID} .charts > * { display: block; height: 95mm; min-width: 0; overflow: hidden; }
#${PRINT_ID} .charts > lcr-map-panel { height: 125mm; }
@media print {
  /* The paper the user prints on (A4, Letter): the report is narrower than either. */
  @page { margin: 10mm 12mm; }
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
  /* As wide as off the screen, where the charts took their size: paper does not resize them. */
  #${PRINT_ID} { position: static; visibility: visible; width: 182mm; }
  /* A long table (a sweep's points) runs on over pages, a row, a chart or a heading never cut. */
  #${PRINT_ID} .columns, #${PRINT_ID} tr, #${PRINT_ID} li, #${PRINT_ID} .charts > * {
    break-inside: avoid;
  }
  #${PRINT_ID} h2 { break-after: avoid; }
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
  // A chart that is itself an element with a shadow root draws in there.
  if (root instanceof Element && root.shadowRoot) found.push(...drawings(root.shadowRoot));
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
    for (const chart of charts) chart.setAttribute('paper', '');
    box.append(...charts);
    root.append(section(r.chartsTitle ?? "Accuracy map and curves at the part's point", box));
  }
  document.body.append(root);
  return root;
}
