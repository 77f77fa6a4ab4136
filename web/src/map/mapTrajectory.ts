// SPDX-License-Identifier: MIT
// A measured sweep's path over the map: its points at (f, |Z|) joined in frequency order, those
// outside the guaranteed zone ringed.
import type { MeasuredPoint } from '../measured';
import { type Frame, xOf, yOf } from './mapDraw';

export interface TrajectoryColours {
  line: string;
  outside: string;
  halo: string;
}

/** Draws the path; answers how many points it joined (those with a positive f and |Z|). */
export function drawTrajectory(
  ctx: CanvasRenderingContext2D,
  fr: Frame,
  points: readonly MeasuredPoint[],
  colours: TrajectoryColours,
): number {
  const shown = points
    .filter((p) => p.frequency > 0 && p.impedance > 0)
    .sort((a, b) => a.frequency - b.frequency);
  if (shown.length === 0) return 0;
  ctx.save();
  ctx.beginPath();
  ctx.rect(fr.left, fr.top, fr.width, fr.height);
  ctx.clip();
  const path = new Path2D();
  shown.forEach((p, i) => {
    const x = xOf(fr, p.frequency);
    const y = yOf(fr, p.impedance);
    if (i === 0) path.moveTo(x, y);
    else path.lineTo(x, y);
  });
  ctx.lineJoin = 'round';
  ctx.strokeStyle = colours.halo;
  ctx.lineWidth = 4.5;
  ctx.stroke(path);
  ctx.strokeStyle = colours.line;
  ctx.lineWidth = 2;
  ctx.stroke(path);
  ctx.strokeStyle = colours.outside;
  ctx.lineWidth = 1.75;
  for (const p of shown) {
    if (p.verdict === 'guaranteed') continue;
    ctx.beginPath();
    ctx.arc(xOf(fr, p.frequency), yOf(fr, p.impedance), 4, 0, 2 * Math.PI);
    ctx.stroke();
  }
  ctx.restore();
  return shown.length;
}
