// SPDX-License-Identifier: MIT
// The axes of the page's charts: log axes with their decades labelled and a faint grid between,
// in the theme's colours, and the size a chart takes in its host.
import type uPlot from 'uplot';

/** The theme's text and grid colours, read from `from`'s computed style. */
export function themeColours(from: Element): { text: string; grid: string } {
  const style = getComputedStyle(from);
  return {
    text: style.getPropertyValue('--text').trim(),
    grid: style.getPropertyValue('--border').trim(),
  };
}

/** An axis in the theme's colours, titled with its quantity and unit when `label` is given. */
export function axis(
  from: Element,
  values: (u: uPlot, v: number[]) => string[],
  size = 42,
  label?: string,
): uPlot.Axis {
  const { text, grid } = themeColours(from);
  return {
    stroke: text,
    grid: { stroke: grid, width: 0.75 },
    ticks: { stroke: grid, width: 0.75 },
    values,
    font: '10px Inter, system-ui, sans-serif',
    size,
    ...(label
      ? { label, labelSize: 16, labelGap: 0, labelFont: '600 10px Inter, system-ui, sans-serif' }
      : {}),
  };
}

/** 10^e, exact where the decimal is (10 ** -3 is not 0.001). */
const decade = (e: number) => Number(`1e${e}`);

/**
 * The labelled ticks of a log axis: every decade inside [min, max], with the 2 and 5 between
 * them when fewer than three decades would be labelled.
 */
export function decadeSplits(min: number, max: number): number[] {
  if (!(min > 0) || !(max > min)) return [];
  const lo = Math.ceil(Math.log10(min) - 1e-9);
  const hi = Math.floor(Math.log10(max) + 1e-9);
  const out: number[] = [];
  for (let e = lo - 1; e <= hi; e++) {
    for (const m of hi - lo < 2 ? [1, 2, 5] : [1]) {
      const v = m * decade(e);
      if (v >= min * (1 - 1e-9) && v <= max * (1 + 1e-9)) out.push(Number(v.toPrecision(12)));
    }
  }
  return out;
}

/** The unlabelled grid of a log axis: 2 to 9 of each decade, less the labelled ticks. */
export function minorSplits(min: number, max: number): number[] {
  if (!(min > 0) || !(max > min)) return [];
  const major = new Set(decadeSplits(min, max));
  const out: number[] = [];
  for (let e = Math.floor(Math.log10(min)); e <= Math.ceil(Math.log10(max)); e++) {
    for (let m = 2; m <= 9; m++) {
      const v = Number((m * decade(e)).toPrecision(12));
      if (v >= min && v <= max && !major.has(v)) out.push(v);
    }
  }
  return out;
}

/**
 * A log axis as two: a faint grid at 2 to 9 of each decade, then the decades labelled and titled
 * (a label dropped in turn where the decades lie closer than `room` CSS pixels).
 */
export function logAxes(
  from: Element,
  scale: 'x' | 'y',
  label: (v: number) => string,
  title: string,
  size = 42,
  room = 0,
  drawn?: (labels: string[]) => void,
): uPlot.Axis[] {
  const { grid } = themeColours(from);
  const major = axis(
    from,
    (u, vs) => {
      const r = u.scales[scale];
      const decades = Math.log10((r?.max ?? 10) / (r?.min ?? 1));
      const span = scale === 'x' ? u.bbox.width : u.bbox.height;
      const every =
        room > 0 && decades > 0 ? Math.ceil(room / (span / devicePixelRatio / decades)) : 1;
      const labels = vs.map((v) => {
        if (v == null) return '';
        const e = Math.round(Math.log10(v));
        return every > 1 && e % every !== 0 ? '' : label(v);
      });
      drawn?.(labels);
      return labels;
    },
    size,
    title,
  );
  return [
    {
      scale,
      side: scale === 'x' ? 2 : 3,
      show: true,
      size: 0,
      gap: 0,
      values: (_, vs) => vs.map(() => ''),
      ticks: { show: false },
      grid: { stroke: grid, width: 0.5, dash: [1, 3] },
      splits: (_u, _i, min, max) => minorSplits(min, max),
    },
    {
      ...major,
      scale,
      side: scale === 'x' ? 2 : 3,
      splits: (_u, _i, min, max) => decadeSplits(min, max),
    },
  ];
}

/** The size a chart takes in its host: the host's, less the room for its caption. */
export function sizeIn(host: HTMLElement): { width: number; height: number } {
  const { width, height } = host.getBoundingClientRect();
  return { width: Math.max(100, width), height: Math.max(80, height - 28) };
}
