// SPDX-License-Identifier: MIT
// The one place that knows how the page reaches the calculator service: POST /api/NAME on the
// page's own origin, with the positional arguments as a JSON array. In the desktop window that
// origin is the program itself (its lcr: scheme); in a browser it is the program's loopback
// server, which wants the token the page's address brought (kept for the tab, see sessionToken). The static site, which no program
// serves, has the service compiled to WebAssembly in a Web Worker instead (core/core.ts), which
// answers alike. Answers are JSON text, or binary data (application/octet-stream); failures are
// {"error": {"kind", "message"}} with an error status.

import {
  type ChoiceOf,
  FIGURE_KEYS,
  type FigureKey,
  type PointArgs,
  type Verdict,
} from './description';
import type { Breakdown } from './assessment';
import { CoreUnavailable, type Reply, callCore, coreWorkerUrl } from './core/core';

export { FIGURE_KEYS, type FigureKey };
export type Device = ChoiceOf<'device'>;
export type SourceImpedance = ChoiceOf<'src_imp'>;
export type Speed = ChoiceOf<'speed'>;
export type Cable = ChoiceOf<'cable'>;
export type Bias = ChoiceOf<'bias'>;
export type Mode = ChoiceOf<'mode'>;
export type CapacitanceUnit = 'mF' | '\u00b5F' | 'nF' | 'pF';
export type InductanceUnit = '\u00b5H' | 'mH' | 'H' | 'nH';

/** The answer of `calculation`: seven numbers, or the failure record (settings the instrument does not specify). */
export type CalculationResult =
  ({ defined: true } & Record<FigureKey, number>) | { defined: false };

/** Capacitance or inductance limits in the unit asked for. */
export interface ComponentLimits {
  lower: number;
  upper: number;
}

/** A call that did not give a result: its kind (as the service or host names it) and message. */
export class BridgeError extends Error {
  constructor(
    /** The service's "value", "zero_division", "missing_key", "arguments"; the host's
     * "bad_request", "unknown_operation", "forbidden", "too_large", "internal"...; or
     * "transport" (no answer, or an error without its object), "protocol" (an answer of the
     * wrong form). */
    readonly kind: string,
    message: string,
  ) {
    super(message);
    this.name = 'BridgeError';
  }
}

type Operation =
  | 'calculation'
  | 'calc_imp_cap'
  | 'calc_imp_ind'
  | 'calc_back_cap'
  | 'calc_back_ind'
  | 'assessment';

/** A JSON value as an argument of a call. */
export type Argument =
  string | number | boolean | null | readonly Argument[] | { readonly [key: string]: Argument };

const TOKEN_KEY = 'lcr-accuracy.token';

/**
 * The program's session token: from the address the program printed, kept for this tab only
 * (session storage) so that the address can drop it and a reload still has it.
 */
function sessionToken(): string {
  const given = new URLSearchParams(globalThis.location?.search ?? '').get('token');
  try {
    if (given) globalThis.sessionStorage?.setItem(TOKEN_KEY, given);
    return given ?? globalThis.sessionStorage?.getItem(TOKEN_KEY) ?? '';
  } catch {
    // No session storage: the token stays in the address.
    return given ?? '';
  }
}

/**
 * Takes the token out of the browser's address once it is kept, so that an address copied from
 * the browser never carries it. Where it cannot be kept, the address keeps it.
 */
export function hideToken(): void {
  const place = globalThis.location;
  const query = new URLSearchParams(place?.search ?? '');
  const token = query.get('token');
  if (!token) return;
  try {
    if (globalThis.sessionStorage?.getItem(TOKEN_KEY) !== token) return;
  } catch {
    return;
  }
  query.delete('token');
  const rest = query.toString();
  globalThis.history.replaceState(
    globalThis.history.state,
    '',
    `${place.pathname}${rest ? `?${rest}` : ''}${place.hash}`,
  );
}

/** Whether the program serves the page: the window's scheme, or its server's token. */
function servedByProgram(token: string): boolean {
  return token !== '' || globalThis.location?.protocol === 'lcr:';
}

/**
 * The static site's core worker when the page has one and no program serves it, or nothing:
 * then the calls go to the program.
 */
export function coreWorker(): string | null {
  const token = sessionToken();
  return servedByProgram(token) ? null : coreWorkerUrl();
}

/**
 * Where the page runs: in the program's window, from its server (with the token of the address
 * it printed, or without it, when the server refuses every call), or on the static site.
 */
export function pageHome(): 'window' | 'server' | 'server-without-token' | 'site' {
  if (globalThis.location?.protocol === 'lcr:') return 'window';
  const token = sessionToken();
  if (token !== '') return 'server';
  return coreWorkerUrl() === null ? 'server-without-token' : 'site';
}

const cancelled = () => new BridgeError('cancelled', 'The answer is no longer wanted');

async function fromProgram(
  op: string,
  args: readonly Argument[],
  signal?: AbortSignal,
): Promise<Reply> {
  const token = sessionToken();
  let response: Response;
  try {
    response = await fetch(`/api/${op}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Api-Token': token },
      body: JSON.stringify(args),
      ...(signal ? { signal } : {}),
    });
  } catch (error) {
    if (signal?.aborted) throw cancelled();
    throw new BridgeError('transport', `The calculator does not answer (${String(error)})`);
  }
  const binary = response.ok && response.headers.get('Content-Type') === 'application/octet-stream';
  return {
    status: response.status,
    statusText: response.statusText,
    binary,
    body: binary ? await response.arrayBuffer() : await response.text(),
  };
}

// The worker cannot stop a call it has begun: a cancelled one is left to end, unread.
async function fromCore(
  worker: string,
  op: string,
  args: readonly Argument[],
  signal?: AbortSignal,
): Promise<Reply> {
  if (signal?.aborted) throw cancelled();
  const answer = callCore(worker, op, JSON.stringify(args));
  const aborted = new Promise<never>((_, reject) =>
    signal?.addEventListener('abort', () => reject(cancelled()), { once: true }),
  );
  try {
    return await Promise.race([answer, aborted]);
  } catch (error) {
    if (error instanceof CoreUnavailable) throw new BridgeError('transport', error.message);
    throw error;
  }
}

/**
 * Sends one call and answers the reply of a success; a failure becomes a BridgeError, and a call
 * cancelled through `signal` the kind "cancelled".
 */
async function post(op: string, args: readonly Argument[], signal?: AbortSignal): Promise<Reply> {
  const worker = coreWorker();
  const reply = worker
    ? await fromCore(worker, op, args, signal)
    : await fromProgram(op, args, signal);
  if (reply.status >= 200 && reply.status < 300) return reply;
  let failure: unknown;
  try {
    failure = JSON.parse(String(reply.body));
  } catch {
    failure = undefined;
  }
  const error = (failure as { error?: { kind?: unknown; message?: unknown } } | undefined)?.error;
  if (typeof error?.kind === 'string' && typeof error.message === 'string') {
    throw new BridgeError(error.kind, error.message);
  }
  throw new BridgeError(
    'transport',
    `The calculator answered ${reply.status} ${reply.statusText ?? ''}`.trim(),
  );
}

/** Calls an operation that answers JSON; answers the parsed value. */
export async function callJson(
  op: string,
  args: readonly Argument[],
  signal?: AbortSignal,
): Promise<unknown> {
  const reply = await post(op, args, signal);
  if (typeof reply.body !== 'string') {
    throw new BridgeError('protocol', 'The calculator answered no JSON');
  }
  return parseJson(reply.body);
}

/** Calls an operation that answers binary data (such as `grid`); answers its bytes. */
export async function callBinary(
  op: string,
  args: readonly Argument[],
  signal?: AbortSignal,
): Promise<ArrayBuffer> {
  const reply = await post(op, args, signal);
  if (!reply.binary || typeof reply.body === 'string') {
    throw new BridgeError('protocol', 'The calculator answered no binary data');
  }
  return reply.body;
}

// The untyped calls, for the developer's console and the window's smoke test; a script of the
// page can reach the same through fetch, so this opens nothing new.
Object.defineProperty(globalThis, 'lcrBridge', {
  value: Object.freeze({ callJson, callBinary }),
  configurable: true,
});

async function call(
  op: Operation,
  args: readonly (string | number)[],
  signal?: AbortSignal,
): Promise<unknown> {
  return callJson(op, args, signal);
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    throw new BridgeError('protocol', 'The calculator answered no JSON');
  }
}

function expectNumber(value: unknown, what: string): number {
  if (typeof value !== 'number') throw new BridgeError('protocol', `Expected a number for ${what}`);
  return value;
}

function toLimits(value: unknown): ComponentLimits {
  const record = (value ?? {}) as Record<string, unknown>;
  return { lower: expectNumber(record.lower, 'lower'), upper: expectNumber(record.upper, 'upper') };
}

/** The accuracy statement for one measurement point; never fails for settings the instrument does not specify. */
export async function calculation(...settings: PointArgs): Promise<CalculationResult> {
  return readRecord(await call('calculation', settings));
}

/** The record of `calculation` as the service sends it: seven numbers or the failure record. */
export function readRecord(answer: unknown): CalculationResult {
  const record = (answer ?? {}) as Record<string, unknown>;
  if (FIGURE_KEYS.every((key) => record[key] === 'undefined')) return { defined: false };
  const figures = Object.fromEntries(
    FIGURE_KEYS.map((key) => [key, expectNumber(record[key], key)]),
  );
  return { defined: true, ...(figures as Record<FigureKey, number>) };
}

/** The assessment of a point (same ten settings as `calculation`), as the parsed JSON answer. */
export async function assessment(args: PointArgs, signal?: AbortSignal): Promise<unknown> {
  return call('assessment', args, signal);
}

/** Capacitive reactance magnitude in ohms of `C` farads at `f` hertz. */
export async function calc_imp_cap(f: number, C: number, unit: CapacitanceUnit): Promise<number> {
  return expectNumber(await call('calc_imp_cap', [f, C, unit]), 'the reactance');
}

/** Inductive reactance magnitude in ohms of `L` henries at `f` hertz. */
export async function calc_imp_ind(f: number, L: number, unit: InductanceUnit): Promise<number> {
  return expectNumber(await call('calc_imp_ind', [f, L, unit]), 'the reactance');
}

/** Capacitances in `unit` belonging to the impedance limits (ohms) and phase accuracy (degrees). */
export async function calc_back_cap(
  f: number,
  imp_low: number,
  imp_up: number,
  unit: CapacitanceUnit,
  pha_acc: number,
): Promise<ComponentLimits> {
  return toLimits(await call('calc_back_cap', [f, imp_low, imp_up, unit, pha_acc]));
}

/** Inductances in `unit` belonging to the impedance limits (ohms) and phase accuracy (degrees). */
export async function calc_back_ind(
  f: number,
  imp_low: number,
  imp_up: number,
  unit: InductanceUnit,
  pha_acc: number,
): Promise<ComponentLimits> {
  return toLimits(await call('calc_back_ind', [f, imp_low, imp_up, unit, pha_acc]));
}

/** One quantity of a part: where its true value lies, or that it cannot be resolved. */
export interface ComponentQuantity {
  unit: string;
  nominal: number | null;
  resolved: boolean;
  lower: number | null;
  upper: number | null;
  /** Unresolved towards zero: the magnitude is at most this. */
  at_most: number | null;
  /** Unresolved towards infinity: the magnitude is at least this. */
  at_least: number | null;
  message: string | null;
}

export const COMPONENT_QUANTITIES = [
  'Cs',
  'Cp',
  'Ls',
  'Lp',
  'Rs',
  'Rp',
  'Xs',
  'G',
  'B',
  'D',
  'Q',
  'Z',
  'theta',
] as const;
export type QuantityName = (typeof COMPONENT_QUANTITIES)[number];

/** A part as `component` takes it; `unit` names the kind (nF, µH, Ω...). */
export interface ComponentPart {
  value: number;
  unit: string;
  circuit: 'auto' | 'series' | 'parallel';
  phase?: number | null;
  d?: number | null;
  q?: number | null;
}

export interface ComponentTolerance {
  percent: number;
  reading: number | null;
}

export interface ToleranceOutcome {
  percent: number;
  nominal: number;
  quantity: QuantityName;
  unit: string;
  limits: ComponentLimits;
  acceptance: ComponentLimits | null;
  ratio: number | null;
  warning: string | null;
  reading: number | null;
  outcome: 'pass' | 'fail' | 'undetermined' | null;
}

/** What the component analysis reads of the assessment of its point. */
export interface ComponentAssessment {
  verdict: Verdict;
  reasons: string[];
  permitted_level: { min: number; max: number } | null;
  /** The settings out of their span, each with the reason about it, for its field. */
  at_setting?: Partial<Record<string, string>>;
  /** What a figure reads as where the service says it is no figure ("not meaningful"). */
  instead: Partial<Record<FigureKey, string>>;
  /** How the figures came about, as the assessment's breakdown (read by readBreakdown). */
  breakdown: Breakdown | null;
}

/** The answer of `component`. */
export interface ComponentAnswer {
  part: {
    kind: 'capacitor' | 'inductor' | 'resistor';
    circuit: 'series' | 'parallel';
    impedance: number;
    phase: number;
    frequency: number;
  };
  result: CalculationResult;
  defined: boolean;
  /** The assessment of the part's point, as `assessment` answers it. */
  assessment: ComponentAssessment;
  quantities: Record<QuantityName, ComponentQuantity | null> | null;
  tolerance: ToleranceOutcome | null;
}

/**
 * The intervals of a part's quantities at the ten settings (their impedance is the part's own),
 * and the judgement of a tolerance.
 */
export async function component(
  settings: readonly (string | number)[],
  part: ComponentPart,
  tolerance: ComponentTolerance | null,
): Promise<ComponentAnswer> {
  const answer = (await callJson('component', [
    settings,
    { ...part },
    tolerance ? { ...tolerance } : null,
  ])) as Record<string, unknown> | null;
  if (answer === null || typeof answer !== 'object' || typeof answer.defined !== 'boolean') {
    throw new BridgeError('protocol', 'The calculator answered no component analysis');
  }
  return { ...(answer as unknown as ComponentAnswer), result: readRecord(answer.result) };
}

/** The arguments of `grid`: the ten settings, the axes and the figures wanted. */
export type GridArgs = [
  settings: PointArgs,
  x: { readonly [key: string]: Argument },
  y: { readonly [key: string]: Argument } | null,
  figures: readonly FigureKey[],
];

/** A whole map or set of curves in one call, as the binary answer (decoded by the caller). */
export async function grid(args: GridArgs, signal?: AbortSignal): Promise<ArrayBuffer> {
  return callBinary('grid', args, signal);
}
