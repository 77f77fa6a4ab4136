// SPDX-License-Identifier: MIT
// The map drawn in two layers: the grid's figures, drawn once per answer (or size, or theme) into
// a canvas of its own, and the marks that move without new figures (the point, the cursor, a
// measured path) drawn over a copy of it, so that an edit redraws the marks alone.
import type { Grid } from '../grid';
import {
  type Frame,
  MAP_FIGURE_CHOICES,
  type MapColours,
  type MapFigure,
  type RangeName,
  drawMap,
  frameFor,
} from './mapDraw';

export interface MapSize {
  /** CSS pixels. */
  width: number;
  height: number;
  /** Device pixels per CSS pixel. */
  ratio: number;
}

export class MapLayers {
  private readonly base = document.createElement('canvas');
  private drawn: { grid: Grid; colours: MapColours; size: MapSize; figure: MapFigure } | null =
    null;
  /** The measurement ranges' names as the figures last drawn placed them. */
  rangeNames: RangeName[] = [];

  /** Forgets the drawn figures, so that the next draw draws them anew (a new theme). */
  invalidate(): void {
    this.drawn = null;
  }

  /**
   * Draws the grid onto `canvas` at `size`, the figures only when they, the colours or the size
   * changed, then `marks` over them; answers the frame the map was drawn in.
   */
  draw(
    canvas: HTMLCanvasElement,
    grid: Grid,
    size: MapSize,
    colours: MapColours,
    marks: (ctx: CanvasRenderingContext2D, frame: Frame) => void,
    figure: MapFigure = MAP_FIGURE_CHOICES[0]!,
  ): Frame | null {
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    const width = Math.round(size.width * size.ratio);
    const height = Math.round(size.height * size.ratio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const frame = frameFor(grid, size.width, size.height);
    const d = this.drawn;
    const same =
      d !== null &&
      d.grid === grid &&
      d.colours === colours &&
      d.figure === figure &&
      d.size.width === size.width &&
      d.size.height === size.height &&
      d.size.ratio === size.ratio;
    if (!same) {
      const base = this.base.getContext('2d');
      if (!base) return null;
      this.base.width = width;
      this.base.height = height;
      base.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
      this.rangeNames = drawMap(base, grid, frame, colours, size.ratio, figure);
      this.drawn = { grid, colours, size: { ...size }, figure };
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, width, height);
    ctx.drawImage(this.base, 0, 0);
    ctx.setTransform(size.ratio, 0, 0, size.ratio, 0, 0);
    marks(ctx, frame);
    return frame;
  }
}
