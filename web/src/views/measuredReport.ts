// SPDX-License-Identifier: MIT
// A measured file as a table on the page, and as a report to copy, export and print.
import { html } from '../components/input/input';
import { VERDICT_TEXTS } from '../description';
import { percent } from '../format';
import { formatEngineering } from '../lib/arb_and_log';
import type { LotData, Measured, SweepData } from '../measured';
import { outsideGuarantee } from '../measured';
import type { SettingsStore } from '../settings';
import { type Report, type Shared, acSettingsRows } from './share';

/** Rows a table on the page or in print shows at most; the exports hold them all. */
const MOST_ROWS = 2000;

const E = (v: number, unit: string) =>
  Number.isFinite(v) ? formatEngineering(v, { unit, digits: 5 }) : '—';
const interval = (lower: number, upper: number, unit: string) =>
  `${E(lower, unit)} … ${E(upper, unit)}`;

export function pointsTable(d: Measured) {
  return d.kind === 'lot' ? partsTable(d) : sweepTable(d);
}

function sweepTable(d: SweepData) {
  return html`<table id="measured-points" aria-label="Measured points">
    <tr>
      <th scope="col">Line</th>
      <th scope="col">f</th>
      <th scope="col">|Z|</th>
      <th scope="col">θ</th>
      <th scope="col">Verdict</th>
      <th scope="col">Abs. accuracy</th>
      <th scope="col">True |Z|</th>
    </tr>
    ${d.points.slice(0, MOST_ROWS).map(
      (p) =>
        html`<tr class=${outsideGuarantee(p) ? 'outside' : ''} data-line=${p.line}>
          <td>${p.line}</td>
          <td>${E(p.frequency, 'Hz')}</td>
          <td>${E(p.impedance, 'Ω')}</td>
          <td>${p.theta === null ? '—' : `${p.theta.toFixed(3)}°`}</td>
          <td>${VERDICT_TEXTS[p.verdict].words}</td>
          <td data-figure="abs_acc">${p.result ? percent(p.result.abs_acc) : '—'}</td>
          <td>${p.result ? interval(p.result.lower, p.result.upper, 'Ω') : '—'}</td>
        </tr>`,
    )}
  </table>`;
}

function partsTable(d: LotData) {
  return html`<table id="measured-points" aria-label="Parts of the lot">
    <tr>
      <th scope="col">Line</th>
      <th scope="col">Part</th>
      <th scope="col">Reading</th>
      <th scope="col">Verdict</th>
      <th scope="col">Accepted between</th>
    </tr>
    ${d.parts.slice(0, MOST_ROWS).map(
      (p) =>
        html`<tr class=${p.verdict === 'pass' ? '' : 'outside'} data-line=${p.line}>
          <td>${p.line}</td>
          <td>${p.id}</td>
          <td>${E(p.reading, p.unit)}</td>
          <td>${p.verdict}</td>
          <td>${p.acceptance ? interval(p.acceptance.lower, p.acceptance.upper, p.unit) : '—'}</td>
        </tr>`,
    )}
  </table>`;
}

function settingsRows(store: SettingsStore): Array<[string, string]> {
  return acSettingsRows(store).filter(([name]) => name !== 'Frequency');
}

/** The report of a measured file, with the file's answer and its chart for print. */
export function measuredReport(store: SettingsStore, d: Measured): Report {
  const notes = d.description.trim().split('\n').filter(Boolean);
  if (d.error) notes.push(`Read up to the fault: ${d.error.message}`);
  if (d.kind === 'lot') {
    const c = d.counts;
    const rows = d.parts.slice(0, MOST_ROWS);
    if (d.parts.length > rows.length) notes.push(`The first ${rows.length} parts are listed.`);
    return {
      title: `Lot of parts: ${d.name}`,
      settings: acSettingsRows(store),
      figures: [
        ['Parts', String(c.parts)],
        ['Pass', String(c.pass)],
        ['Fail', String(c.fail)],
        ['Undetermined', String(c.undetermined)],
        ['Refused', String(c.refused)],
      ],
      verdict: `${c.pass} of ${c.parts} parts pass`,
      quantitiesTitle: 'Parts: reading and where it is accepted',
      quantities: rows.map((p) => [
        `${p.id} (line ${p.line})`,
        E(p.reading, p.unit),
        `${p.verdict}${p.acceptance ? `, accepted ${interval(p.acceptance.lower, p.acceptance.upper, p.unit)}` : ''}`,
      ]),
      tolerance: [],
      breakdown: [],
      notes,
      chartsTitle: 'The readings, the tolerance and the acceptance limits',
    };
  }
  const outside = d.points.filter(outsideGuarantee).length;
  const rows = d.points.slice(0, MOST_ROWS);
  if (d.points.length > rows.length) notes.push(`The first ${rows.length} points are listed.`);
  const fs = d.points.map((p) => p.frequency);
  return {
    title: `Measured sweep: ${d.name}`,
    settings: settingsRows(store),
    figures: [
      ['Points', String(d.points.length)],
      ['Outside the guaranteed zone', String(outside)],
      ['Frequencies', fs.length ? interval(Math.min(...fs), Math.max(...fs), 'Hz') : '—'],
    ],
    verdict:
      outside === 0
        ? `All ${d.points.length} points within the guaranteed zone`
        : `${outside} of ${d.points.length} points outside the guaranteed zone`,
    quantitiesTitle: 'Points: frequency, measured |Z|, where the true |Z| lies',
    quantities: rows.map((p) => [
      `${E(p.frequency, 'Hz')} (line ${p.line})`,
      E(p.impedance, 'Ω'),
      `${p.result ? interval(p.result.lower, p.result.upper, 'Ω') : 'no statement'}${outsideGuarantee(p) ? ` (${VERDICT_TEXTS[p.verdict].words})` : ''}`,
    ]),
    tolerance: [],
    breakdown: [],
    notes,
    chartsTitle: 'The measured curve and its band',
  };
}

/** What the share buttons keep: the report, the file's answer, and a chart of it to print. */
export function measuredShared(store: SettingsStore, d: Measured): Shared {
  // In a box of its own: the report waits for what the box holds to be drawn.
  const box = document.createElement('div');
  box.style.gridColumn = '1 / -1';
  const chart = document.createElement('lcr-measured-chart');
  chart.data = d;
  chart.style.cssText = 'display:flex;width:100%;height:100%';
  box.append(chart);
  return { report: measuredReport(store, d), answer: d, charts: [box] };
}
