// SPDX-License-Identifier: MIT
// The Web Worker of the WebAssembly core: loads lcr-core.js (beside this script) and answers
// each call the page posts, {id, op, body}, as core.ts expects; {failed} when the core does not
// load. A binary answer (the grid) goes back as its own buffer, transferred, not copied.
import type { WorkerMessage } from './core';

interface CoreModule {
  answer(op: string, body: string): { status: number; binary: boolean; body: string | Uint8Array };
}

interface WorkerScope {
  importScripts(...urls: string[]): void;
  createLcrCore(options: object): Promise<CoreModule>;
  postMessage(message: WorkerMessage, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<{ id: number; op: string; body: string }>) => void) | null;
}

const scope = globalThis as unknown as WorkerScope;

function describe(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function load(): Promise<CoreModule> {
  try {
    scope.importScripts('lcr-core.js');
    return scope.createLcrCore({});
  } catch (error) {
    return Promise.reject(error);
  }
}

const core = load();
core.catch((error: unknown) => scope.postMessage({ failed: describe(error) }));

scope.onmessage = (event) => {
  const { id, op, body } = event.data;
  core.then(
    (module) => {
      let reply;
      try {
        reply = module.answer(op, body);
      } catch (error) {
        // A trap of the core (out of memory): the call fails as the program's internal errors do.
        const failure = { error: { kind: 'internal', message: describe(error) } };
        return scope.postMessage({ id, status: 500, binary: false, body: JSON.stringify(failure) });
      }
      if (typeof reply.body === 'string') {
        return scope.postMessage({ id, status: reply.status, binary: false, body: reply.body });
      }
      const bytes = reply.body.buffer as ArrayBuffer;
      scope.postMessage({ id, status: reply.status, binary: true, body: bytes }, [bytes]);
    },
    () => undefined, // said once, above
  );
};
