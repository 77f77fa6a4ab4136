// SPDX-License-Identifier: MIT
// Measured files on the page: a sweep's points or a lot's parts, answered by the service's
// `annotate` and `lot` in pieces of whole lines, and kept in one store the views share.
import { type Argument, BridgeError, callJson } from './bridge';
import { type FigureKey, type Point, type Verdict, pointArgs } from './description';

export interface ColumnMapping {
  header: string;
  /** "frequency", "|Z|", "Cs", "nominal", ...; "" when the column is not read. */
  meaning: string;
  unit: string;
  by_hand: boolean;
}

export interface CsvMapping {
  separator: string;
  decimal_comma: boolean;
  header_line: number;
  columns: ColumnMapping[];
}

export interface Bounds {
  lower: number;
  upper: number;
}

export interface Unresolved {
  resolved: false;
  at_most?: number;
  at_least?: number;
}

export interface MeasuredPoint {
  line: number;
  frequency: number;
  impedance: number;
  theta: number | null;
  verdict: Verdict;
  result: Record<FigureKey, number> | null;
  quantities?: Record<string, Bounds | Unresolved | null>;
  reasons: string[];
}

export type LotVerdict = 'pass' | 'fail' | 'undetermined' | 'refused';

export interface LotPart {
  line: number;
  id: string;
  nominal: number;
  unit: string;
  tolerance: number;
  reading: number;
  verdict: LotVerdict;
  acceptance: Bounds | null;
  decision?: string | null;
  reasons: string[];
}

export interface LotCounts {
  parts: number;
  pass: number;
  fail: number;
  undetermined: number;
  refused: number;
  decisions?: Record<string, number>;
}

/** The first line of a file that could not be read: the points before it stand. */
export interface ReadFault {
  line: number;
  message: string;
  cause: string;
}

interface Common {
  name: string;
  mapping: CsvMapping | null;
  description: string;
  error: ReadFault | null;
}
export interface SweepData extends Common {
  kind: 'sweep';
  /** The part's quantities each point has intervals of, in order. */
  quantities: string[];
  points: MeasuredPoint[];
}
export interface LotData extends Common {
  kind: 'lot';
  parts: LotPart[];
  counts: LotCounts;
}
export type Measured = SweepData | LotData;

export type PartChoice = 'none' | 'capacitor' | 'inductor' | 'resistor';

/** How a file is read: as a sweep or a lot, with columns set by hand. */
export interface ReadOptions {
  kind: 'sweep' | 'lot';
  /** {column number or header: meaning as a header writes it, or "-"} */
  map: Record<string, string>;
  part: PartChoice;
}

/** Bytes of file text one call carries at most, below the service's 56 KiB with room to spare. */
export const PIECE_BYTES = 48 * 1024;
/** The largest file the page reads; beyond it the tool (`lcr-accuracy-cli annotate`) is the way. */
export const MAX_FILE_BYTES = 8 * 1024 * 1024;

const encoder = new TextEncoder();
/** Bytes a text takes in a call's JSON body. */
const jsonBytes = (text: string) => encoder.encode(JSON.stringify(text)).length - 2;

/** Splits a text into pieces of whole lines of at most `budget` bytes in JSON; a line longer
 * than that is a piece of its own (the service then names it as too long). */
export function pieces(text: string, budget = PIECE_BYTES): string[] {
  const lines = text.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  const out: string[] = [];
  let piece = '';
  let size = 0;
  for (const line of lines) {
    const n = jsonBytes(line);
    if (piece !== '' && size + n > budget) {
      out.push(piece);
      piece = '';
      size = 0;
    }
    piece += line;
    size += n;
  }
  if (piece !== '') out.push(piece);
  return out;
}

/** A CSV whose header names a nominal and a tolerance is a lot of parts; anything else a sweep. */
export function looksLikeLot(text: string): boolean {
  const header = text.split('\n').find((l) => l.trim() !== '' && !/^\s*[#!]/.test(l)) ?? '';
  return /nominal/i.test(header) && /toler/i.test(header);
}

/** Touchstone by its name, as the service's reader chooses. */
export function isTouchstone(name: string): boolean {
  return /\.(s1p|z1p|y1p|ts|s\d+p)$/i.test(name);
}

function lineCount(text: string): number {
  let n = 0;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) n++;
  return n;
}

/**
 * Reads a file through the service, piece by piece: the first piece finds the mapping and the
 * line of the first point; each later one goes with the lines before that point. `progress`
 * hears what is read so far after each piece but the last, to show it while the rest comes.
 * Throws BridgeError for a file the page does not send.
 */
export async function readMeasured(
  point: Point,
  name: string,
  text: string,
  options: ReadOptions,
  progress: (sofar: Measured) => void = () => undefined,
): Promise<Measured> {
  if (encoder.encode(text).length > MAX_FILE_BYTES) {
    throw new BridgeError(
      'arguments',
      `${name} is larger than ${MAX_FILE_BYTES / 1024 / 1024} MiB: annotate it with lcr-accuracy-cli`,
    );
  }
  const all = pieces(text);
  if (all.length > 1 && isTouchstone(name) && /^\s*\[version\]/im.test(text)) {
    throw new BridgeError(
      'arguments',
      `${name} is a Touchstone 2 file too long for one call: annotate it with lcr-accuracy-cli`,
    );
  }
  const settings = pointArgs(point) as unknown as Argument[];
  const callOptions: Record<string, Argument> =
    options.kind === 'lot' ? { map: options.map } : { map: options.map, part: options.part };
  let data: Measured | null = null;
  let prefix = '';
  let line = 1;
  for (const [index, piece] of all.entries()) {
    const file: Record<string, Argument> = { name, text: piece };
    if (data !== null) Object.assign(file, { prefix, first_line: line });
    const answer = (await callJson(options.kind === 'lot' ? 'lot' : 'annotate', [
      settings,
      file,
      callOptions,
    ])) as Omit<SweepData, 'kind' | 'name'> &
      Omit<LotData, 'kind' | 'name'> & { data_line: number | null };
    if (data === null) {
      data =
        options.kind === 'lot'
          ? { kind: 'lot', name, ...answer, parts: answer.parts, counts: answer.counts }
          : {
              kind: 'sweep',
              name,
              ...answer,
              quantities: answer.quantities,
              points: answer.points,
            };
      if (answer.data_line === null) return data;
      prefix = text
        .split('\n')
        .slice(0, answer.data_line - 1)
        .join('\n');
      if (prefix !== '') prefix += '\n';
    } else if (data.kind === 'lot') {
      data.parts.push(...answer.parts);
      data.counts = addCounts(data.counts, answer.counts);
      data.error = answer.error;
    } else {
      data.points.push(...answer.points);
      data.error = answer.error;
    }
    if (data.error) break;
    if (index < all.length - 1) progress(snapshot(data));
    line += lineCount(piece);
  }
  return data ?? emptySweep(name);
}

/** A copy whose lists are its own, so that a view sees a new value as more arrives. */
function snapshot(d: Measured): Measured {
  return d.kind === 'lot'
    ? { ...d, parts: [...d.parts], counts: { ...d.counts } }
    : { ...d, points: [...d.points] };
}

function emptySweep(name: string): SweepData {
  return {
    kind: 'sweep',
    name,
    mapping: null,
    description: '',
    error: null,
    quantities: [],
    points: [],
  };
}

function addCounts(a: LotCounts, b: LotCounts): LotCounts {
  const decisions = a.decisions && b.decisions ? { ...a.decisions } : undefined;
  if (decisions && b.decisions) {
    for (const [k, v] of Object.entries(b.decisions)) decisions[k] = (decisions[k] ?? 0) + v;
  }
  return {
    parts: a.parts + b.parts,
    pass: a.pass + b.pass,
    fail: a.fail + b.fail,
    undetermined: a.undetermined + b.undetermined,
    refused: a.refused + b.refused,
    ...(decisions ? { decisions } : {}),
  };
}

/** Whether a point lies outside the instrument's guaranteed zone. */
export const outsideGuarantee = (p: MeasuredPoint) => p.verdict !== 'guaranteed';

/** The measured file the page shows, shared by the views; "change" when it is replaced. */
export class MeasuredStore extends EventTarget {
  data: Measured | null = null;
  /** How the file was read, to read it again with other columns. */
  source: { name: string; text: string; options: ReadOptions } | null = null;

  set(data: Measured | null, source: MeasuredStore['source'] = null): void {
    this.data = data;
    this.source = data ? source : null;
    this.dispatchEvent(new Event('change'));
  }

  get sweep(): SweepData | null {
    return this.data?.kind === 'sweep' ? this.data : null;
  }

  get lot(): LotData | null {
    return this.data?.kind === 'lot' ? this.data : null;
  }

  /** The file when it has a point or a part to draw. */
  get drawable(): Measured | null {
    const d = this.data;
    if (!d) return null;
    return (d.kind === 'lot' ? d.parts.length : d.points.length) > 0 ? d : null;
  }
}
