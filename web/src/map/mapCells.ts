// SPDX-License-Identifier: MIT
// The map's cells as pixels, as paths of runs and as hatches.
import type { Grid } from '../grid';
import type { Frame } from './mapFrame';

export function rgb(colour: string): [number, number, number] {
  const hex = /^#([0-9a-f]{6})$/i.exec(colour.trim());
  if (hex) {
    const n = parseInt(hex[1] ?? '0', 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  }
  const m = /(\d+)\D+(\d+)\D+(\d+)/.exec(colour);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [128, 128, 128];
}

/** A canvas of nx × ny pixels, one per cell, with row 0 at the top (largest |Z|). */
export function cellImage(grid: Grid, paint: (cell: number) => number) {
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
export function word([r, g, b]: [number, number, number]): number {
  return ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
}

/** The cells that pass `test` as one path of a rectangle per run along each row. */
export function cellPath(grid: Grid, fr: Frame, test: (cell: number) => boolean): Path2D {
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
export function pattern(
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
