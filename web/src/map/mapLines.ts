// SPDX-License-Identifier: MIT
// What the map draws over its cells: the lines of constant C and L with their labels, and the
// axes (the measurement ranges: mapRanges.ts).
import type { Grid } from '../grid';
import {
  type Box,
  cellAt,
  E,
  type Frame,
  LEVEL_NOT_PERMITTED,
  type MapColours,
  NO_GUARANTEE,
  OUTSIDE,
  overlaps,
  xOf,
  yOf,
  zoneOf,
} from './mapFrame';

export function haloText(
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
export function drawComponentLines(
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

export function drawAxes(ctx: CanvasRenderingContext2D, fr: Frame, colours: MapColours) {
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
