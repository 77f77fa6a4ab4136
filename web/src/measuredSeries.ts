// SPDX-License-Identifier: MIT
// What the curves panel draws of a measured sweep: one quantity over frequency with the band the
// true value lies in, and the points outside the guaranteed zone; and the histogram of a lot.
import type { Bounds, LotData, MeasuredPoint, SweepData } from './measured';
import { outsideGuarantee } from './measured';

/** A quantity of a sweep that can be drawn: |Z|, θ, or one of the part's. */
export interface Drawable {
  value: string;
  label: string;
  unit: string;
  /** Drawn on a log axis (positive quantities). */
  log: boolean;
}

const QUANTITY_UNITS: Record<string, string> = {
  Cs: 'F',
  Cp: 'F',
  Ls: 'H',
  Lp: 'H',
  Rs: 'Ω',
  Xs: 'Ω',
  D: '',
  Q: '',
};

const QUANTITY_LABELS: Record<string, string> = { Rs: 'ESR (Rs)', Xs: 'Xs' };

/** The quantities a sweep offers: |Z|, θ where the file gives phases, then the part's. */
export function drawables(data: SweepData): Drawable[] {
  const out: Drawable[] = [{ value: '|Z|', label: '|Z|', unit: 'Ω', log: true }];
  if (data.points.some((p) => p.theta !== null)) {
    out.push({ value: 'theta', label: 'θ', unit: '°', log: false });
  }
  for (const q of data.quantities) {
    out.push({
      value: q,
      label: QUANTITY_LABELS[q] ?? q,
      unit: QUANTITY_UNITS[q] ?? '',
      log: q !== 'Xs',
    });
  }
  return out;
}

/** The nominal of a part's quantity at a point, from |Z| and θ: Z = R + jX, Y = G + jB. */
export function nominalOf(q: string, p: MeasuredPoint): number | null {
  if (p.theta === null) return null;
  const w = 2 * Math.PI * p.frequency;
  const t = (p.theta * Math.PI) / 180;
  const r = p.impedance * Math.cos(t);
  const x = p.impedance * Math.sin(t);
  const b = -Math.sin(t) / p.impedance;
  switch (q) {
    case 'Cs':
      return x < 0 ? -1 / (w * x) : null;
    case 'Ls':
      return x > 0 ? x / w : null;
    case 'Cp':
      return b > 0 ? b / w : null;
    case 'Lp':
      return b < 0 ? -1 / (w * b) : null;
    case 'Rs':
      return r;
    case 'Xs':
      return x;
    case 'D':
      return x !== 0 ? Math.abs(r / x) : null;
    case 'Q':
      return r !== 0 ? Math.abs(x / r) : null;
    default:
      return null;
  }
}

/** One quantity of a sweep over frequency: value, band, and which points lie outside. */
export interface MeasuredSeries {
  x: number[];
  y: (number | null)[];
  lower: (number | null)[];
  upper: (number | null)[];
  /** The value where the point lies outside the guaranteed zone, else null. */
  outside: (number | null)[];
  outsideCount: number;
}

function boundsOf(q: string, p: MeasuredPoint): Bounds | null {
  if (q === '|Z|') return p.result ? { lower: p.result.lower, upper: p.result.upper } : null;
  if (q === 'theta') {
    return p.result && p.theta !== null
      ? { lower: p.theta - p.result.abs_pha, upper: p.theta + p.result.abs_pha }
      : null;
  }
  const b = p.quantities?.[q];
  return b && !('resolved' in b) ? b : null;
}

/** The series of quantity `q` (a Drawable's value) over the points, in frequency order. */
export function seriesOf(data: SweepData, q: string): MeasuredSeries {
  const points = [...data.points].sort((a, b) => a.frequency - b.frequency);
  const s: MeasuredSeries = { x: [], y: [], lower: [], upper: [], outside: [], outsideCount: 0 };
  for (const p of points) {
    const y = q === '|Z|' ? p.impedance : q === 'theta' ? p.theta : nominalOf(q, p);
    const b = boundsOf(q, p);
    s.x.push(p.frequency);
    s.y.push(y);
    s.lower.push(b ? b.lower : null);
    s.upper.push(b ? b.upper : null);
    const out = outsideGuarantee(p);
    s.outside.push(out ? y : null);
    if (out) s.outsideCount++;
  }
  return s;
}

/** A histogram of a lot's readings: equal bins over the readings and the limits. */
export interface Histogram {
  unit: string;
  /** Bin edges, one more than counts. */
  edges: number[];
  counts: number[];
  /** Nominal ± tolerance, of the lot's first part (all parts of a reel share it). */
  limits: Bounds | null;
  /** The acceptance zone of the first part that has one. */
  acceptance: Bounds | null;
  /** Parts whose nominal or tolerance differ from the first's. */
  mixed: boolean;
}

export function histogramOf(lot: LotData, bins = 30): Histogram {
  const parts = lot.parts.filter((p) => Number.isFinite(p.reading));
  const first = parts[0];
  if (!first)
    return { unit: '', edges: [], counts: [], limits: null, acceptance: null, mixed: false };
  const half = (Math.abs(first.nominal) * first.tolerance) / 100;
  const limits = { lower: first.nominal - half, upper: first.nominal + half };
  const acceptance = parts.find((p) => p.acceptance)?.acceptance ?? null;
  const mixed = parts.some(
    (p) => p.nominal !== first.nominal || p.tolerance !== first.tolerance || p.unit !== first.unit,
  );
  let lo = Math.min(limits.lower, ...parts.map((p) => p.reading));
  let hi = Math.max(limits.upper, ...parts.map((p) => p.reading));
  if (!(hi > lo)) {
    lo -= 1;
    hi += 1;
  }
  const pad = (hi - lo) * 0.05;
  lo -= pad;
  hi += pad;
  const width = (hi - lo) / bins;
  const edges = Array.from({ length: bins + 1 }, (_, i) => lo + i * width);
  const counts = new Array<number>(bins).fill(0);
  for (const p of parts) {
    const i = Math.min(bins - 1, Math.max(0, Math.floor((p.reading - lo) / width)));
    counts[i] = (counts[i] ?? 0) + 1;
  }
  return { unit: first.unit, edges, counts, limits, acceptance, mixed };
}
