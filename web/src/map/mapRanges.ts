// SPDX-License-Identifier: MIT
// The measurement ranges on the map: their borders across it and their names in the right
// margin, every range that the axes show named, the ones cut by the axes' ends included.
import type { GridBorder } from '../grid';
import { type Box, type Frame, type MapColours, overlaps, rangeLabel, xOf, yOf } from './mapFrame';

/** A range's name as the margin shows it: the text, its type size, and its box (CSS pixels). */
export interface RangeName {
  text: string;
  size: number;
  box: Box;
}

/** The borders of the measurement ranges along |Z|, lowest first. */
function impedanceBorders(borders: readonly GridBorder[]): GridBorder[] {
  return borders
    .filter((b) => b.kind === 'measurement_range' && b.quantity === 'impedance')
    .sort((a, b) => a.at - b.at);
}

/**
 * Where each range's name goes in the margin: between its borders, or between its border and the
 * plot's edge where the axis ends inside it. A short span takes a smaller type; a name is kept
 * inside its span and the plot's height where it fits, and moved clear of the name below it.
 * `width` measures a text at a type size.
 */
export function rangeNames(
  fr: Frame,
  borders: readonly GridBorder[],
  width: (text: string, size: number) => number,
): RangeName[] {
  const ranges = impedanceBorders(borders);
  const bottom = 10 ** fr.y[0];
  const top = 10 ** fr.y[1];
  const spans: Array<{ name: string; lo: number; hi: number }> = [];
  const first = ranges[0];
  if (first?.below) spans.push({ name: first.below, lo: bottom, hi: first.at });
  ranges.forEach((b, i) => {
    const next = ranges[i + 1];
    if (b.above) spans.push({ name: b.above, lo: b.at, hi: next?.at ?? top });
  });
  const placed: Array<{ text: string; size: number; y: number; h: number }> = [];
  for (const { name, lo, hi } of spans) {
    const low = Math.min(fr.top + fr.height, yOf(fr, Math.max(lo, bottom)));
    const high = Math.max(fr.top, yOf(fr, Math.min(hi, top)));
    if (!(low > high)) continue;
    const size = low - high < 11 ? 8 : 10;
    const h = size + 2;
    const y = yOf(fr, Math.sqrt(Math.max(lo, bottom) * Math.min(hi, top)));
    // Inside its span where the name fits there, else on the plot.
    const fits = low - high >= h;
    const from = fits ? high + h / 2 : fr.top + h / 2;
    const to = fits ? low - h / 2 : fr.top + fr.height - h / 2;
    placed.push({ text: rangeLabel(name), size, y: Math.min(to, Math.max(from, y)), h });
  }
  // Apart: each pushed up off the one below it, then down again from the plot's top.
  const gap = (a: { h: number }, b: { h: number }) => (a.h + b.h) / 2;
  placed.forEach((n, i) => {
    const below = placed[i - 1];
    if (below) n.y = Math.min(n.y, below.y - gap(n, below));
  });
  for (let i = placed.length - 1; i >= 0; i--) {
    const n = placed[i]!;
    const above = placed[i + 1];
    n.y = Math.max(n.y, above ? above.y + gap(n, above) : fr.top + n.h / 2);
  }
  const x = fr.left + fr.width + 4;
  return placed.map(({ text, size, y, h }) => ({
    text,
    size,
    box: { x, y: y - h / 2, w: width(text, size), h },
  }));
}

/** Whether any two names overlap: what the placement must never give where there is room. */
export function namesCollide(names: readonly RangeName[]): boolean {
  return names.some((a, i) => names.slice(i + 1).some((b) => overlaps(a.box, b.box)));
}

/**
 * The borders of the measurement ranges across the map (from the grid's answer, where the range
 * in use changes), each range named in the margin. Answers the names as placed.
 */
export function drawRanges(
  ctx: CanvasRenderingContext2D,
  fr: Frame,
  colours: MapColours,
  borders: readonly GridBorder[],
  halo: (text: string, x: number, y: number) => void,
): RangeName[] {
  ctx.save();
  ctx.beginPath();
  ctx.rect(fr.left, fr.top, fr.width, fr.height);
  ctx.clip();
  ctx.strokeStyle = colours.line;
  ctx.globalAlpha = 0.5;
  ctx.lineWidth = 1;
  ctx.setLineDash([8, 3, 1, 3]);
  for (const b of impedanceBorders(borders)) {
    const y = yOf(fr, b.at);
    ctx.beginPath();
    ctx.moveTo(Math.max(fr.left, xOf(fr, b.from)), y);
    ctx.lineTo(Math.min(fr.left + fr.width, xOf(fr, b.to)), y);
    ctx.stroke();
  }
  ctx.restore();
  const font = (size: number) => `${size}px Inter, system-ui, sans-serif`;
  const names = rangeNames(fr, borders, (text, size) => {
    ctx.font = font(size);
    return ctx.measureText(text).width;
  });
  for (const { text, size, box } of names) {
    ctx.font = font(size);
    halo(text, box.x, box.y + box.h / 2);
  }
  return names;
}
