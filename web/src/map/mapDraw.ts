// SPDX-License-Identifier: MIT
// Drawing the accuracy map on a canvas: the cells filled by zone of absolute accuracy, hatched
// where there is no guarantee, the zones without a permitted level or without any statement,
// labelled contour lines, lines of constant capacitance and inductance, the axes and the point.
import { contours } from 'd3-contour';

import type { Grid, GridBorder } from '../grid';
import { formatEngineering } from '../lib/arb_and_log';

/** Zone limits of the absolute accuracy, percent. */
export const ZONE_LIMITS = [0.1, 1, 10] as const;
export const ZONE_NAMES = ['below 0.1 %', '0.1 % to 1 %', '1 % to 10 %', '10 % or more'] as const;

/** A figure the map can show: its zones' limits and names, and its contours' unit. */
export interface MapFigure {
  key: 'abs_acc' | 'abs_pha' | 'abs_d';
  /** What the map's choice and its summary call it. */
  name: string;
  limits: readonly [number, number, number];
  names: readonly [string, string, string, string];
  unit: string;
}

function zoneNames(limits: readonly number[], unit: string): MapFigure['names'] {
  const [a, b, c] = limits.map((v) => `${v}${unit}`);
  return [`below ${a}`, `${a} to ${b}`, `${b} to ${c}`, `${c} or more`];
}

/**
 * The figures the grid answers beside |Z|: the phase's limits are those of |Z| in degrees
 * (1 % of |Z| is about 0.57°), D's those of |Z| as a fraction.
 */
export const MAP_FIGURE_CHOICES: readonly MapFigure[] = [
  { key: 'abs_acc', name: '|Z|', limits: ZONE_LIMITS, names: ZONE_NAMES, unit: ' %' },
  {
    key: 'abs_pha',
    name: 'phase',
    limits: [0.05, 0.5, 5],
    names: zoneNames([0.05, 0.5, 5], '°'),
    unit: '°',
  },
  {
    key: 'abs_d',
    name: 'D',
    limits: [0.001, 0.01, 0.1],
    names: zoneNames([0.001, 0.01, 0.1], ''),
    unit: '',
  },
];
/** Cell status bytes. */
const NO_GUARANTEE = 1;
const LEVEL_NOT_PERMITTED = 2;
const OUTSIDE = 4;

/** The colours the map takes from the theme. */
export interface MapColours {
  zones: readonly [string, string, string, string];
  none: string;
  level: string;
  hatch: string;
  line: string;
  text: string;
  muted: string;
  halo: string;
  point: string;
}

/** Where the plot lies on the canvas (CSS pixels) and the log10 span of each axis. */
export interface Frame {
  left: number;
  top: number;
  width: number;
  height: number;
  x: readonly [number, number];
  y: readonly [number, number];
}

/** The right margin holds the measurement ranges' names, clear of everything in the plot. */
export const MARGIN = { left: 58, right: 50, top: 10, bottom: 34 };

/**
 * A measurement range's designation ("300R", "3K", "3MEG") in the axes' units ("300 Ω",
 * "3 kΩ", "3 MΩ"); a designation of another form as it is.
 */
export function rangeLabel(name: string): string {
  const m = /^(\d+(?:\.\d+)?)(R|K|MEG)$/.exec(name);
  if (!m) return name;
  const scale = m[2] === 'MEG' ? 1e6 : m[2] === 'K' ? 1e3 : 1;
  return E(Number(m[1]) * scale, 'Ω');
}

/** A label's box on the canvas, CSS pixels. */
interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

const overlaps = (a: Box, b: Box) =>
  a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** The log10 span the cells cover: each value is a cell centre on a log axis. */
export function cellSpan(values: Float64Array): [number, number] {
  const first = Math.log10(values[0] ?? 1);
  const last = Math.log10(values[values.length - 1] ?? 10);
  const half = values.length > 1 ? (last - first) / (values.length - 1) / 2 : 0.5;
  return [first - half, last + half];
}

export function frameFor(grid: Grid, cssWidth: number, cssHeight: number): Frame {
  return {
    left: MARGIN.left,
    top: MARGIN.top,
    width: Math.max(10, cssWidth - MARGIN.left - MARGIN.right),
    height: Math.max(10, cssHeight - MARGIN.top - MARGIN.bottom),
    x: cellSpan(grid.x),
    y: cellSpan(grid.y),
  };
}

export const xOf = (fr: Frame, v: number) =>
  fr.left + ((Math.log10(v) - fr.x[0]) / (fr.x[1] - fr.x[0])) * fr.width;
export const yOf = (fr: Frame, v: number) =>
  fr.top + fr.height - ((Math.log10(v) - fr.y[0]) / (fr.y[1] - fr.y[0])) * fr.height;

/** The cell under a canvas position, or null outside the plot. */
export function cellAt(fr: Frame, grid: Grid, px: number, py: number): [number, number] | null {
  const nx = grid.x.length;
  const ny = grid.y.length;
  const ix = Math.floor(((px - fr.left) / fr.width) * nx);
  const iy = Math.floor(((fr.top + fr.height - py) / fr.height) * ny);
  return ix >= 0 && ix < nx && iy >= 0 && iy < ny ? [ix, iy] : null;
}

/** The zone of a figure, 0 (best) to 3, by the absolute accuracy's limits or `limits`. */
export function zoneOf(v: number, limits: readonly number[] = ZONE_LIMITS): 0 | 1 | 2 | 3 {
  return v < (limits[0] ?? 0) ? 0 : v < (limits[1] ?? 0) ? 1 : v < (limits[2] ?? 0) ? 2 : 3;
}

function rgb(colour: string): [number, number, number] {
  const hex = /^#([0-9a-f]{6})$/i.exec(colour.trim());
  if (hex) {
    const n = parseInt(hex[1] ?? '0', 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  }
  const m = /(\d+)\D+(\d+)\D+(\d+)/.exec(colour);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [128, 128, 128];
}

/** A canvas of nx × ny pixels, one per cell, with row 0 at the top (largest |Z|). */
function cellImage(grid: Grid, paint: (cell: number) => number) {
  const nx = grid.x.length;
  const ny = grid.y.length;
  const canvas = new OffscreenCanvas(nx, ny);
  const ctx = canvas.getContext('2d')!;
  const image = ctx.createImageData(nx, ny);
  // One 32-bit word per pixel: red in the lowest byte, as the bytes lie on a little-endian host.
  const data = new Uint32Array(image.data.buffer);
  for (let iy = 0; iy < ny; iy++) {
    const row = (ny - 1 - iy) * nx;
    for (let ix = 0; ix < nx; ix++) data[row + ix] = paint(iy * nx + ix);
  }
  ctx.putImageData(image, 0, 0);
  return canvas;
}

/** An opaque colour as cellImage's word. */
function word([r, g, b]: [number, number, number]): number {
  return ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

/** The cells that pass `test` as one path of a rectangle per run along each row. */
function cellPath(grid: Grid, fr: Frame, test: (cell: number) => boolean): Path2D {
  const nx = grid.x.length;
  const ny = grid.y.length;
  const w = fr.width / nx;
  const h = fr.height / ny;
  const path = new Path2D();
  for (let iy = 0; iy < ny; iy++) {
    const y = fr.top + fr.height - (iy + 1) * h;
    let start = -1;
    for (let ix = 0; ix <= nx; ix++) {
      const inside = ix < nx && test(iy * nx + ix);
      if (inside && start < 0) start = ix;
      if (!inside && start >= 0) {
        path.rect(fr.left + start * w, y, (ix - start) * w, h);
        start = -1;
      }
    }
  }
  return path;
}

/** A hatch of 8 device pixels, lying from the plot's corner as the cells do. */
function pattern(
  ctx: CanvasRenderingContext2D,
  colour: string,
  cross: boolean,
  fr: Frame,
  scale: number,
) {
  const tile = new OffscreenCanvas(8, 8);
  const t = tile.getContext('2d')!;
  t.strokeStyle = colour;
  t.lineWidth = 1.2;
  t.beginPath();
  t.moveTo(0, 8);
  t.lineTo(8, 0);
  if (cross) {
    t.moveTo(0, 0);
    t.lineTo(8, 8);
  }
  t.stroke();
  const fill = ctx.createPattern(tile, 'repeat')!;
  fill.setTransform(new DOMMatrix().translate(fr.left, fr.top).scale(1 / scale));
  return fill;
}

const E = (v: number, unit: string) => formatEngineering(v, { unit, separator: ' ' });

/**
 * Draws the map of a grid: everything but the point and the cursor (drawMarks), which move
 * without new figures. `scale` is the device pixel ratio the canvas was sized for.
 */
export function drawMap(
  ctx: CanvasRenderingContext2D,
  grid: Grid,
  fr: Frame,
  colours: MapColours,
  scale: number,
  figure: MapFigure = MAP_FIGURE_CHOICES[0]!,
): void {
  const abs = grid.figures[figure.key];
  if (!abs) return;
  const limits = figure.limits;
  const nx = grid.x.length;
  const ny = grid.y.length;
  const status = grid.status;
  ctx.save();
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);

  // Cells by zone; no statement and no permitted level in their own colours.
  const zones = colours.zones.map(rgb);
  const none = rgb(colours.none);
  const level = rgb(colours.level);
  const zoneWords = zones.map(word);
  const noneWord = word(none);
  const levelWord = word(level);
  const cells = cellImage(grid, (c) => {
    const s = status[c] ?? OUTSIDE;
    const v = abs[c] ?? NaN;
    if (s === OUTSIDE || Number.isNaN(v)) return noneWord;
    if (s === LEVEL_NOT_PERMITTED) return levelWord;
    return zoneWords[zoneOf(v, limits)] ?? noneWord;
  });
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(cells, fr.left, fr.top, fr.width, fr.height);
  // The hatches filled straight through the cells' outlines: no layer to compose.
  ctx.fillStyle = pattern(ctx, colours.hatch, false, fr, scale);
  ctx.fill(cellPath(grid, fr, (c) => status[c] === NO_GUARANTEE));
  ctx.fillStyle = pattern(ctx, colours.hatch, true, fr, scale);
  ctx.fill(cellPath(grid, fr, (c) => status[c] === LEVEL_NOT_PERMITTED));

  // Contour lines of the zone limits, only where there are figures; jumps stay jumps.
  const values = new Float64Array(nx * ny);
  for (let c = 0; c < values.length; c++) {
    const v = abs[c] ?? NaN;
    values[c] = Number.isNaN(v) ? 1e9 : v;
  }
  const lines = contours()
    .size([nx, ny])
    .smooth(false)
    .thresholds([...limits])(Array.from(values));
  // Lines along the edge of the no-statement zone are no contour of accuracy: only the cells
  // with a statement show them.
  ctx.save();
  ctx.clip(cellPath(grid, fr, (c) => status[c] !== OUTSIDE));
  const gx = (x: number) => fr.left + (x / nx) * fr.width;
  const gy = (y: number) => fr.top + fr.height - (y / ny) * fr.height;
  const labels: Array<[number, number, string]> = [];
  ctx.strokeStyle = colours.line;
  ctx.lineWidth = 1.4;
  for (const line of lines) {
    ctx.beginPath();
    let best: [number, number] | null = null;
    let bestLength = 0;
    for (const polygon of line.coordinates) {
      for (const ring of polygon) {
        ring.forEach(([x = 0, y = 0], i) =>
          i === 0 ? ctx.moveTo(gx(x), gy(y)) : ctx.lineTo(gx(x), gy(y)),
        );
        // The label sits on the longest ring, at a point with figures and inside the frame.
        if (ring.length > bestLength) {
          const candidates = ring.filter(
            ([x = 0, y = 0]) => x > 2 && x < nx - 2 && y > 2 && y < ny - 2 && hasFigure(x, y),
          );
          const mid = candidates[Math.floor(candidates.length / 2)];
          if (mid) {
            best = [gx(mid[0] ?? 0), gy(mid[1] ?? 0)];
            bestLength = ring.length;
          }
        }
      }
    }
    ctx.stroke();
    if (best) labels.push([best[0], best[1], `${line.value}${figure.unit}`]);
  }
  function hasFigure(x: number, y: number): boolean {
    const ix = Math.min(nx - 1, Math.floor(x));
    const iy = Math.min(ny - 1, Math.floor(y));
    return status[iy * nx + ix] !== OUTSIDE;
  }
  ctx.restore();

  ctx.save();
  ctx.beginPath();
  ctx.rect(fr.left, fr.top, fr.width, fr.height);
  ctx.clip();
  // The contours' labels are placed first; the C and L labels keep clear of them.
  ctx.font = '600 11px Inter, system-ui, sans-serif';
  const taken: Box[] = labels.map(([x, y, text]) => {
    const w = ctx.measureText(text).width + 6;
    return { x: x - w / 2, y: y - 8, w, h: 16 };
  });
  drawComponentLines(ctx, grid, fr, colours, taken, abs, limits);
  ctx.restore();

  drawRanges(ctx, fr, colours, grid.borders);

  ctx.font = '600 11px Inter, system-ui, sans-serif';
  for (const [x, y, text] of labels) haloText(ctx, text, x, y, colours, 'center');

  drawAxes(ctx, fr, colours);
  ctx.restore();
}

/** The point of the settings and the keyboard's cell over a drawn map. */
export function drawMarks(
  ctx: CanvasRenderingContext2D,
  grid: Grid,
  fr: Frame,
  colours: MapColours,
  point: { imp: number; freq: number } | null,
  cursor: [number, number] | null,
): void {
  const nx = grid.x.length;
  const ny = grid.y.length;
  ctx.save();
  if (point && Number.isFinite(point.imp) && Number.isFinite(point.freq)) {
    const x = xOf(fr, point.freq);
    const y = yOf(fr, point.imp);
    if (x >= fr.left && x <= fr.left + fr.width && y >= fr.top && y <= fr.top + fr.height) {
      ctx.strokeStyle = colours.halo;
      ctx.lineWidth = 4;
      ctx.beginPath();
      ctx.arc(x, y, 7, 0, 2 * Math.PI);
      ctx.stroke();
      ctx.strokeStyle = colours.point;
      ctx.lineWidth = 2;
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(x - 11, y);
      ctx.lineTo(x + 11, y);
      ctx.moveTo(x, y - 11);
      ctx.lineTo(x, y + 11);
      ctx.stroke();
    }
  }
  if (cursor) {
    const [ix, iy] = cursor;
    const w = fr.width / nx;
    const h = fr.height / ny;
    ctx.strokeStyle = colours.point;
    ctx.setLineDash([3, 2]);
    ctx.lineWidth = 2;
    ctx.strokeRect(fr.left + ix * w - 3, fr.top + fr.height - (iy + 1) * h - 3, w + 6, h + 6);
    ctx.setLineDash([]);
  }
  ctx.restore();
}

function haloText(
  ctx: CanvasRenderingContext2D,
  text: string,
  x: number,
  y: number,
  colours: MapColours,
  align: CanvasTextAlign,
) {
  ctx.textAlign = align;
  ctx.textBaseline = 'middle';
  ctx.lineWidth = 3;
  ctx.strokeStyle = colours.halo;
  ctx.strokeText(text, x, y);
  ctx.fillStyle = colours.text;
  ctx.fillText(text, x, y);
}

/**
 * Lines of constant L (rising) and C (falling), one per decade: thin and solid, unlike every
 * hatch and border. Each is labelled where its label lies on one kind of cell (off every zone
 * border) and clear of the labels in `taken`, which it joins.
 */
function drawComponentLines(
  ctx: CanvasRenderingContext2D,
  grid: Grid,
  fr: Frame,
  colours: MapColours,
  taken: Box[],
  abs: Float32Array,
  limits: readonly number[],
) {
  const f0 = 10 ** fr.x[0];
  const f1 = 10 ** fr.x[1];
  const nx = grid.x.length;
  // What a label would be read against: zone, hatch, no permitted level or no statement.
  const kind = (px: number, py: number): number => {
    const at = cellAt(fr, grid, px, py);
    if (!at) return -1;
    const c = at[1] * nx + at[0];
    const s = grid.status[c] ?? OUTSIDE;
    const v = abs?.[c] ?? NaN;
    if (s === OUTSIDE || Number.isNaN(v)) return 10;
    if (s === LEVEL_NOT_PERMITTED) return 11;
    return zoneOf(v, limits) * 2 + (s === NO_GUARANTEE ? 1 : 0);
  };
  const uniform = (b: Box): boolean => {
    const first = kind(b.x, b.y);
    for (let y = b.y; y <= b.y + b.h; y += 2) {
      for (let x = b.x; x <= b.x + b.w; x += 2) if (kind(x, y) !== first) return false;
    }
    return first >= 0;
  };
  ctx.font = '10px Inter, system-ui, sans-serif';
  const lines: Array<{ z: (f: number) => number; label: string }> = [];
  for (let exp = -9; exp <= 1; exp++) {
    const L = 10 ** exp;
    lines.push({ z: (f) => 2 * Math.PI * f * L, label: E(L, 'H') });
  }
  for (let exp = -12; exp <= -3; exp++) {
    const C = 10 ** exp;
    lines.push({ z: (f) => 1 / (2 * Math.PI * f * C), label: E(C, 'F') });
  }
  ctx.strokeStyle = colours.muted;
  ctx.globalAlpha = 0.35;
  ctx.lineWidth = 0.8;
  for (const { z } of lines) {
    ctx.beginPath();
    ctx.moveTo(xOf(fr, f0), yOf(fr, z(f0)));
    ctx.lineTo(xOf(fr, f1), yOf(fr, z(f1)));
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  for (const { z, label } of lines) {
    const w = ctx.measureText(label).width + 4;
    const h = 12;
    // From the line's upper end down: the first place on one kind of cell and clear of the
    // others, else the first place clear of the others.
    const steps = 80;
    let fallback: Box | null = null;
    let place: Box | null = null;
    const rising = z(f1) > z(f0);
    for (let k = 2; k <= steps - 2 && !place; k++) {
      const i = rising ? steps - k : k;
      const f = 10 ** (fr.x[0] + ((fr.x[1] - fr.x[0]) * i) / steps);
      const x = xOf(fr, f);
      const y = yOf(fr, z(f));
      const box = { x: x - w / 2, y: y - h / 2, w, h };
      if (
        box.x < fr.left + 2 ||
        box.x + w > fr.left + fr.width - 2 ||
        box.y < fr.top + 2 ||
        box.y + h > fr.top + fr.height - 2 ||
        taken.some((t) => overlaps(t, box))
      ) {
        continue;
      }
      if (uniform(box)) place = box;
      else fallback ??= box;
    }
    const at = place ?? fallback;
    if (!at) continue;
    taken.push(at);
    ctx.save();
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.lineWidth = 3;
    ctx.strokeStyle = colours.halo;
    ctx.strokeText(label, at.x + w / 2, at.y + h / 2);
    ctx.fillStyle = colours.muted;
    ctx.fillText(label, at.x + w / 2, at.y + h / 2);
    ctx.restore();
  }
}

/**
 * The borders of the measurement ranges across the map (from the grid's answer, where the range
 * in use changes), each range named at the right between its borders.
 */
function drawRanges(
  ctx: CanvasRenderingContext2D,
  fr: Frame,
  colours: MapColours,
  borders: readonly GridBorder[],
) {
  const ranges = borders
    .filter((b) => b.kind === 'measurement_range' && b.quantity === 'impedance')
    .sort((a, b) => a.at - b.at);
  ctx.save();
  ctx.beginPath();
  ctx.rect(fr.left, fr.top, fr.width, fr.height);
  ctx.clip();
  ctx.strokeStyle = colours.line;
  ctx.globalAlpha = 0.5;
  ctx.lineWidth = 1;
  ctx.setLineDash([8, 3, 1, 3]);
  for (const b of ranges) {
    const y = yOf(fr, b.at);
    ctx.beginPath();
    ctx.moveTo(Math.max(fr.left, xOf(fr, b.from)), y);
    ctx.lineTo(Math.min(fr.left + fr.width, xOf(fr, b.to)), y);
    ctx.stroke();
  }
  ctx.restore();
  // Each name in the margin, between its borders; a short span takes a smaller type.
  ranges.forEach((b, i) => {
    const next = ranges[i + 1];
    if (!b.above || !next) return;
    const room = yOf(fr, b.at) - yOf(fr, next.at);
    ctx.font = `${room < 11 ? 8 : 10}px Inter, system-ui, sans-serif`;
    haloText(
      ctx,
      rangeLabel(b.above),
      fr.left + fr.width + 4,
      yOf(fr, Math.sqrt(b.at * next.at)),
      colours,
      'left',
    );
  });
}

function drawAxes(ctx: CanvasRenderingContext2D, fr: Frame, colours: MapColours) {
  ctx.strokeStyle = colours.text;
  ctx.lineWidth = 1;
  ctx.strokeRect(fr.left, fr.top, fr.width, fr.height);
  ctx.fillStyle = colours.text;
  ctx.font = '11px Inter, system-ui, sans-serif';
  ctx.textBaseline = 'top';
  ctx.textAlign = 'center';
  for (let e = Math.ceil(fr.x[0]); e <= Math.floor(fr.x[1]); e++) {
    const x = xOf(fr, 10 ** e);
    ctx.beginPath();
    ctx.moveTo(x, fr.top + fr.height);
    ctx.lineTo(x, fr.top + fr.height + 4);
    ctx.stroke();
    ctx.fillText(E(10 ** e, 'Hz'), x, fr.top + fr.height + 6);
  }
  ctx.fillText('Frequency', fr.left + fr.width / 2, fr.top + fr.height + 20);
  ctx.textAlign = 'right';
  ctx.textBaseline = 'middle';
  for (let e = Math.ceil(fr.y[0]); e <= Math.floor(fr.y[1]); e++) {
    const y = yOf(fr, 10 ** e);
    ctx.beginPath();
    ctx.moveTo(fr.left - 4, y);
    ctx.lineTo(fr.left, y);
    ctx.stroke();
    ctx.fillText(E(10 ** e, 'Ω'), fr.left - 6, y);
  }
  ctx.save();
  ctx.translate(12, fr.top + fr.height / 2);
  ctx.rotate(-Math.PI / 2);
  ctx.textAlign = 'center';
  ctx.fillText('|Z|', 0, 0);
  ctx.restore();
}
