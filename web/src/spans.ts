// SPDX-License-Identifier: MIT
// The service's exact spans along a path: where a figure stays within a limit at guaranteed
// points, from the tables' own borders, in one call instead of sampled curves.
import { BridgeError, callJson } from './bridge';
import type { FigureKey, Verdict } from './description';
import { formatEngineering } from './lib/arb_and_log';
import { type Point, pointArgs } from './settings';

/** What a path follows: |Z| fixed, an ideal part's |Z| over frequency, the level, the temperature. */
export type PathAlong = 'impedance' | 'inductance' | 'capacitance' | 'level' | 'temperature';

export interface SpanPath {
  along: PathAlong;
  /** Henries or farads, for a part's path only. */
  value?: number;
  from: number;
  to: number;
}

/** An interval of the path; each end included or not. */
export interface Interval {
  from: number;
  to: number;
  from_included: boolean;
  to_included: boolean;
}

export interface SpanPiece extends Interval {
  verdict: Verdict;
  within: boolean;
}

export interface Spans {
  pieces: SpanPiece[];
  /** Where the point is guaranteed and the figure within the limit. */
  within: Interval[];
  borders: Array<{ at: number; changes: Array<{ table: string; before: string; after: string }> }>;
}

function readInterval(value: unknown): Interval {
  const v = (value ?? {}) as Record<string, unknown>;
  if (
    typeof v.from !== 'number' ||
    typeof v.to !== 'number' ||
    typeof v.from_included !== 'boolean' ||
    typeof v.to_included !== 'boolean'
  ) {
    throw new BridgeError('protocol', 'The calculator answered a span of the wrong form');
  }
  return { from: v.from, to: v.to, from_included: v.from_included, to_included: v.to_included };
}

/** The answer of `spans`, checked for its form. */
export function readSpans(answer: unknown): Spans {
  const a = (answer ?? {}) as Record<string, unknown>;
  if (!Array.isArray(a.pieces) || !Array.isArray(a.within) || !Array.isArray(a.borders)) {
    throw new BridgeError('protocol', 'The calculator answered no spans');
  }
  return {
    pieces: a.pieces.map((p) => {
      const piece = (p ?? {}) as Record<string, unknown>;
      return {
        ...readInterval(p),
        verdict: piece.verdict as Verdict,
        within: piece.within === true,
      };
    }),
    within: a.within.map(readInterval),
    borders: a.borders as Spans['borders'],
  };
}

/** The spans of the point's settings along `path` where `figure` is at most `limit`. */
export async function requestSpans(
  p: Point,
  path: SpanPath,
  limit: number,
  figure: FigureKey = 'abs_acc',
  signal?: AbortSignal,
): Promise<Spans> {
  const { value, ...rest } = path;
  const pathArg = value === undefined ? rest : { ...rest, value };
  return readSpans(await callJson('spans', [pointArgs(p), pathArg, figure, limit], signal));
}

/** "1 MHz", "477.5 kHz": four significant digits, enough to tell a border from its neighbours. */
export function hertz(f: number): string {
  return formatEngineering(Number(f.toPrecision(4)), { unit: 'Hz' });
}

/** The spans as the page reads them: every piece, "from … to …" or "at …". */
export function spanText(within: readonly Interval[], nowhere: string): string {
  if (within.length === 0) return nowhere;
  return within
    .map((i) =>
      i.from === i.to ? `at ${hertz(i.from)}` : `from ${hertz(i.from)} to ${hertz(i.to)}`,
    )
    .join(' and ');
}
