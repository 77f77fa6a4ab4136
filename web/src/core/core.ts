// SPDX-License-Identifier: MIT
// The calculator core in WebAssembly, run in a Web Worker of its own so that a long call never
// holds up the page: the transport of the static site, which no program serves. The worker
// answers as the program does, a status with JSON text or bytes, failures {"error": {...}}.

/** An answer as either transport delivers it. */
export interface Reply {
  status: number;
  statusText?: string;
  binary: boolean;
  body: string | ArrayBuffer;
}

/** What the worker posts: an answer to call `id`, or that the core did not load. */
export type WorkerMessage =
  { id: number; status: number; binary: boolean; body: string | ArrayBuffer } | { failed: string };

/** The core could not be loaded: every call fails with this, at once. */
export class CoreUnavailable extends Error {}

/** The event sent on globalThis, once, when the core fails to load; `detail` is the message. */
export const CORE_FAILED = 'lcr-core-failed';

/** The worker script that the static site names in its page (meta lcr-core), or nothing. */
export function coreWorkerUrl(): string | null {
  const meta = globalThis.document?.querySelector<HTMLMetaElement>('meta[name="lcr-core"]');
  return meta?.content || null;
}

interface Pending {
  resolve: (reply: Reply) => void;
  reject: (error: Error) => void;
}

let worker: Worker | undefined;
let failure: CoreUnavailable | undefined;
const pending = new Map<number, Pending>();
let nextId = 0;

function fail(reason: string): void {
  if (failure) return;
  failure = new CoreUnavailable(`The calculator core did not load (${reason})`);
  worker?.terminate();
  for (const call of pending.values()) call.reject(failure);
  pending.clear();
  globalThis.dispatchEvent?.(new CustomEvent(CORE_FAILED, { detail: failure.message }));
}

function start(url: string): Worker | undefined {
  let started: Worker;
  try {
    started = new Worker(url);
  } catch (error) {
    fail(String(error));
    return undefined;
  }
  started.onmessage = (event: MessageEvent<WorkerMessage>) => {
    const message = event.data;
    if ('failed' in message) return fail(message.failed);
    const call = pending.get(message.id);
    pending.delete(message.id);
    call?.resolve({ status: message.status, binary: message.binary, body: message.body });
  };
  started.onerror = (event: ErrorEvent) => {
    event.preventDefault();
    fail(event.message || `${url} did not load`);
  };
  return started;
}

/** Calls `op` with `body` (the JSON array of its arguments) in the core of worker `url`. */
export function callCore(url: string, op: string, body: string): Promise<Reply> {
  if (!failure) worker ??= start(url);
  if (failure || !worker) return Promise.reject(failure);
  const id = nextId++;
  const running = worker;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    running.postMessage({ id, op, body });
  });
}
