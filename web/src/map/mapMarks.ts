// SPDX-License-Identifier: MIT
// The marks over a drawn map: the point of the settings and the keyboard's cell.
import type { Grid } from '../grid';
import { type Frame, type MapColours, xOf, yOf } from './mapFrame';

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
