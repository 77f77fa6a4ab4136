// SPDX-License-Identifier: MIT
// Drawing the accuracy map on a canvas: the cells filled by zone of absolute accuracy, hatched
// where there is no guarantee, the zones without a permitted level or without any statement,
// labelled contour lines, lines of constant capacitance and inductance, the axes and the point.
import { contours } from 'd3-contour';

import type { Grid } from '../grid';
import { cellImage, cellPath, pattern, rgb, word } from './mapCells';
import {
  type Box,
  LEVEL_NOT_PERMITTED,
  MAP_FIGURE_CHOICES,
  type MapColours,
  type MapFigure,
  type Frame,
  NO_GUARANTEE,
  OUTSIDE,
  zoneOf,
} from './mapFrame';
import { drawAxes, drawComponentLines, haloText } from './mapLines';
import { type RangeName, drawRanges } from './mapRanges';

export {
  cellAt,
  cellSpan,
  frameFor,
  MAP_FIGURE_CHOICES,
  MARGIN,
  rangeLabel,
  xOf,
  yOf,
  ZONE_LIMITS,
  ZONE_NAMES,
  zoneOf,
} from './mapFrame';
export type { Frame, MapColours, MapFigure } from './mapFrame';
export type { RangeName } from './mapRanges';
export { drawMarks } from './mapMarks';

/**
 * Draws the map of a grid: everything but the point and the cursor (drawMarks), which move
 * without new figures. `scale` is the device pixel ratio the canvas was sized for. Answers the
 * measurement ranges' names as placed.
 */
export function drawMap(
  ctx: CanvasRenderingContext2D,
  grid: Grid,
  fr: Frame,
  colours: MapColours,
  scale: number,
  figure: MapFigure = MAP_FIGURE_CHOICES[0]!,
): RangeName[] {
  const abs = grid.figures[figure.key];
  if (!abs) return [];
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

  const ranges = drawRanges(ctx, fr, colours, grid.borders, (text, x, y) =>
    haloText(ctx, text, x, y, colours, 'left'),
  );

  ctx.font = '600 11px Inter, system-ui, sans-serif';
  for (const [x, y, text] of labels) haloText(ctx, text, x, y, colours, 'center');

  drawAxes(ctx, fr, colours);
  ctx.restore();
  return ranges;
}
