// SPDX-License-Identifier: MIT
// Printing the shown tab: Ctrl+P (⌘P), the browser's own Print and each tab's Print button all
// print the tab's report, never the screen. Each tab says what its report is while it is shown.
import type { ReactiveController, ReactiveControllerHost } from '../components/input/input';
import { buildPrintReport, chartsDrawn } from './sharePrint';
import { type Report, madeNow } from './shareReport';

/** What a printed report holds: the report, and the charts to draw for it. */
export interface Printed {
  report: Report;
  charts?: HTMLElement[];
}

/**
 * A tab's report as it stands: at once, later (an answer still to come), or none (nothing to
 * report yet, when the page's own settings report stands in). `now`: the print cannot wait.
 */
export type ReportSource = (now: boolean) => Printed | null | Promise<Printed | null>;

// The shown tab's source last: a tab shown later covers the page's own until it goes.
const sources: ReportSource[] = [];
let installed = false;
/** The page builds its own report for a print, charts and all: from then until the print ends. */
let ours = false;

/** Builds `p` into the document, waits for its charts, then opens the print dialog. */
export async function printReport(p: Printed, drawing: (busy: boolean) => void = () => {}) {
  const charts = p.charts ?? [];
  ours = true;
  buildPrintReport({ ...p.report, made: madeNow() }, charts);
  if (charts.length > 0) {
    drawing(true);
    await chartsDrawn(charts);
    drawing(false);
  }
  globalThis.print();
}

async function current(): Promise<Printed | null> {
  for (const source of [...sources].reverse()) {
    // A report whose answer failed leaves the word to the one below it.
    const p = await Promise.resolve(source(false)).catch(() => null);
    if (p) return p;
  }
  return null;
}

/** The report the shown tab has at once, for a print that cannot wait (the browser's menu). */
function currentNow(): Printed | null {
  for (const source of [...sources].reverse()) {
    const p = source(true);
    // An answer still to come is of no use here; its failure is nobody's to hear.
    if (p instanceof Promise) void p.catch(() => null);
    else if (p) return p;
  }
  return null;
}

function install(): void {
  if (installed) return;
  installed = true;
  globalThis.addEventListener(
    'keydown',
    (e) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey || e.key.toLowerCase() !== 'p') {
        return;
      }
      // The page prints its own report, once the charts in it have drawn.
      e.preventDefault();
      void current().then((p) => p && printReport(p));
    },
    { capture: true },
  );
  globalThis.addEventListener('afterprint', () => (ours = false));
  // The browser's own Print cannot wait for charts to draw: the report goes without them.
  globalThis.addEventListener('beforeprint', () => {
    if (ours) return;
    const p = currentNow();
    if (!p) return;
    const notes = p.charts?.length
      ? [...p.report.notes, 'The charts print with Ctrl+P or the Print button of the page.']
      : p.report.notes;
    buildPrintReport({ ...p.report, notes, made: madeNow() });
  });
}

/** Makes `source` the shown tab's report until the answered function is called. */
export function reportWhileShown(source: ReportSource): () => void {
  install();
  sources.push(source);
  return () => {
    const i = sources.lastIndexOf(source);
    if (i >= 0) sources.splice(i, 1);
  };
}

/** Ties a view's report to its time on the page: it is the one printed while the view is shown. */
export class PrintedWhileShown implements ReactiveController {
  private drop: (() => void) | undefined;

  constructor(
    host: ReactiveControllerHost,
    private readonly source: ReportSource,
  ) {
    host.addController(this);
  }

  hostConnected(): void {
    this.drop = reportWhileShown(this.source);
  }

  hostDisconnected(): void {
    this.drop?.();
    this.drop = undefined;
  }
}
