// SPDX-License-Identifier: MIT
// The page's calls through the WebAssembly core's worker (a stand-in here): the one interface
// of bridge.ts, the program's failures, and a core that does not load.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { WorkerMessage } from './core';

type Answer = (message: { id: number; op: string; body: string }) => WorkerMessage | undefined;

/** A worker that answers each call with `answer`, and may first say that it failed. */
class FakeWorker {
  static started: FakeWorker[] = [];
  static answer: Answer = () => undefined;
  static failOnStart: string | null = null;
  onmessage: ((event: { data: WorkerMessage }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  posted: { id: number; op: string; body: string }[] = [];
  terminated = false;

  constructor(readonly url: string) {
    FakeWorker.started.push(this);
    if (FakeWorker.failOnStart !== null) {
      const failed = FakeWorker.failOnStart;
      queueMicrotask(() => this.onmessage?.({ data: { failed } }));
    }
  }
  postMessage(message: { id: number; op: string; body: string }) {
    this.posted.push(message);
    const reply = FakeWorker.answer(message);
    if (reply) queueMicrotask(() => this.onmessage?.({ data: reply }));
  }
  terminate() {
    this.terminated = true;
  }
}

const events: string[] = [];

async function loadBridge(search = '') {
  vi.resetModules();
  vi.stubGlobal('Worker', FakeWorker);
  vi.stubGlobal('location', { search, protocol: 'http:' });
  vi.stubGlobal('document', {
    querySelector: (selector: string) =>
      selector === 'meta[name="lcr-core"]' ? { content: 'core-worker.js' } : null,
  });
  vi.stubGlobal('dispatchEvent', (event: CustomEvent<string>) => {
    events.push(`${event.type}: ${event.detail}`);
    return true;
  });
  return import('../bridge');
}

beforeEach(() => {
  FakeWorker.started = [];
  FakeWorker.answer = () => undefined;
  FakeWorker.failOnStart = null;
  events.length = 0;
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the core in a worker', () => {
  it('takes the calls of a page that no program serves, with the arguments as JSON', async () => {
    FakeWorker.answer = ({ id }) => ({
      id,
      status: 200,
      binary: false,
      body: '{"lower":1.007,"upper":0.993}',
    });
    const bridge = await loadBridge();
    await expect(bridge.calc_back_cap(1000, 158.0, 160.3, 'µF', 0.1)).resolves.toEqual({
      lower: 1.007,
      upper: 0.993,
    });
    await bridge.calc_back_cap(1000, 1, 2, 'nF', 0.1);
    expect(FakeWorker.started.map((w) => w.url)).toEqual(['core-worker.js']);
    expect(FakeWorker.started[0]!.posted).toEqual([
      { id: 0, op: 'calc_back_cap', body: '[1000,158,160.3,"\u00b5F",0.1]' },
      { id: 1, op: 'calc_back_cap', body: '[1000,1,2,"nF",0.1]' },
    ]);
  });

  it("leaves the calls to the program where its token is in the page's address", async () => {
    const fetch = vi.fn(async () => new Response('159.15', { status: 200 }));
    const bridge = await loadBridge('?token=abc');
    vi.stubGlobal('fetch', fetch);
    await expect(bridge.calc_imp_cap(1000, 1e-6, 'µF')).resolves.toBe(159.15);
    expect(fetch).toHaveBeenCalledOnce();
    expect(FakeWorker.started).toEqual([]);
  });

  it.each([
    {
      name: 'an unknown operation',
      status: 404,
      body: '{"error":{"kind":"unknown_operation","message":"unknown operation \\"x\\""}}',
      kind: 'unknown_operation',
      message: 'unknown operation "x"',
    },
    {
      name: 'bad arguments',
      status: 400,
      body: '{"error":{"kind":"arguments","message":"calc_imp_cap: argument 1 (f) must be a number, not string"}}',
      kind: 'arguments',
      message: 'calc_imp_cap: argument 1 (f) must be a number, not string',
    },
    {
      name: 'a trap of the core',
      status: 500,
      body: '{"error":{"kind":"internal","message":"memory access out of bounds"}}',
      kind: 'internal',
      message: 'memory access out of bounds',
    },
  ])('fails $name with its kind and message, as the program does', async (c) => {
    FakeWorker.answer = ({ id }) => ({ id, status: c.status, binary: false, body: c.body });
    const bridge = await loadBridge();
    await expect(bridge.callJson('calc_imp_cap', ['1000', 1e-9, 'nF'])).rejects.toMatchObject({
      name: 'BridgeError',
      kind: c.kind,
      message: c.message,
    });
  });

  it('answers binary data as the bytes the worker sent', async () => {
    FakeWorker.answer = ({ id }) => ({
      id,
      status: 200,
      binary: true,
      body: new Uint8Array([76, 67, 82, 71]).buffer,
    });
    const bridge = await loadBridge();
    const bytes = await bridge.callBinary('grid', []);
    expect([...new Uint8Array(bytes)]).toEqual([76, 67, 82, 71]);
    await expect(bridge.callJson('grid', [])).rejects.toMatchObject({ kind: 'protocol' });
  });

  it('gives up a cancelled call at once, and the worker answers the next', async () => {
    FakeWorker.answer = ({ id, op }) =>
      op === 'grid' ? undefined : { id, status: 200, binary: false, body: '159.15' };
    const bridge = await loadBridge();
    const controller = new AbortController();
    const slow = bridge.callBinary('grid', [], controller.signal);
    controller.abort();
    await expect(slow).rejects.toMatchObject({ kind: 'cancelled' });
    await expect(bridge.callJson('calc_imp_cap', [1000, 1e-6, 'µF'])).resolves.toBe(159.15);
  });

  it('fails every call at once when the core does not load, and says so once', async () => {
    FakeWorker.failOnStart = 'CompileError: wasm validation error';
    const bridge = await loadBridge();
    const message = 'The calculator core did not load (CompileError: wasm validation error)';
    await expect(bridge.calc_imp_cap(1000, 1e-6, 'µF')).rejects.toMatchObject({
      kind: 'transport',
      message,
    });
    await expect(bridge.callJson('calculation', [])).rejects.toMatchObject({ message });
    expect(FakeWorker.started).toHaveLength(1);
    expect(FakeWorker.started[0]!.terminated).toBe(true);
    expect(events).toEqual([`lcr-core-failed: ${message}`]);
  });
});
