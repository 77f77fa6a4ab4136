// SPDX-License-Identifier: MIT
import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  BridgeError,
  calc_back_cap,
  calc_imp_cap,
  calculation,
  callBinary,
  hideToken,
} from './bridge';

const WORKED_EXAMPLE = {
  imp_acc: 1.492,
  abs_acc: 1.522,
  abs_pha: 0.88,
  upper: 507.612,
  lower: 492.388,
  pha_acc: 0.8551,
  abs_d: 0.01536,
};
const FAILURE_RECORD = Object.fromEntries(Object.keys(WORKED_EXAMPLE).map((k) => [k, 'undefined']));

function calculateWorkedExample() {
  return calculation('QUORIN', '100R', 500, 10000, 0.5, 'medium', '1m', 'Voltage', 'AC', 35);
}

/** Serves fetch with one answer and records what was sent. */
function stubFetch(status: number, body: string) {
  const fetch = vi.fn(async (_url: string, _init: RequestInit) => new Response(body, { status }));
  vi.stubGlobal('fetch', fetch);
  vi.stubGlobal('location', { search: '?token=abc123' });
  vi.stubGlobal('window', {});
  return fetch;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

/** Records the addresses the page puts in place of its own. */
function stubHistory(): string[] {
  const replaced: string[] = [];
  vi.stubGlobal('history', {
    state: null,
    replaceState: (_s: unknown, _t: string, url: string) => void replaced.push(url),
  });
  return replaced;
}

describe('the session token', () => {
  it('leaves the address once kept for the tab, and the calls still carry it', async () => {
    const fetch = stubFetch(200, JSON.stringify(WORKED_EXAMPLE));
    const kept = new Map<string, string>();
    vi.stubGlobal('sessionStorage', {
      getItem: (k: string) => kept.get(k) ?? null,
      setItem: (k: string, v: string) => void kept.set(k, v),
    });
    const place = { pathname: '/index.html', search: '?token=abc123&x=1', hash: '#imp=2k' };
    vi.stubGlobal('location', place);
    const replaced = stubHistory();
    await calculateWorkedExample();
    hideToken();
    expect(replaced).toEqual(['/index.html?x=1#imp=2k']);
    // The address as it now is: a reload, or a call after, still has the token.
    place.search = '?x=1';
    await calculateWorkedExample();
    const sent = fetch.mock.calls.map(
      ([, init]) => (init.headers as Record<string, string>)['X-Api-Token'],
    );
    expect(sent).toEqual(['abc123', 'abc123']);
  });

  it('stays in the address where the tab cannot keep it', async () => {
    stubFetch(200, JSON.stringify(WORKED_EXAMPLE));
    vi.stubGlobal('sessionStorage', {
      getItem: () => null,
      setItem: () => {
        throw new Error('refused');
      },
    });
    const replaced = stubHistory();
    await calculateWorkedExample();
    hideToken();
    expect(replaced).toEqual([]);
  });
});

describe('calls over HTTP', () => {
  it('posts the positional arguments with the token and reads the record', async () => {
    const fetch = stubFetch(200, JSON.stringify(WORKED_EXAMPLE));
    await expect(calculateWorkedExample()).resolves.toEqual({ defined: true, ...WORKED_EXAMPLE });
    const [url, init] = fetch.mock.calls[0]!;
    expect(url).toBe('/api/calculation');
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>)['X-Api-Token']).toBe('abc123');
    expect(JSON.parse(init.body as string)).toEqual([
      'QUORIN',
      '100R',
      500,
      10000,
      0.5,
      'medium',
      '1m',
      'Voltage',
      'AC',
      35,
    ]);
  });

  it('turns the failure record into a result without figures', async () => {
    stubFetch(200, JSON.stringify(FAILURE_RECORD));
    await expect(calculateWorkedExample()).resolves.toEqual({ defined: false });
  });

  it('sends numbers as numbers and the micro sign as it is', async () => {
    const fetch = stubFetch(200, JSON.stringify({ lower: 1.007, upper: 0.993 }));
    await expect(calc_back_cap(1000, 158.0, 160.3, 'µF', 0.1)).resolves.toEqual({
      lower: 1.007,
      upper: 0.993,
    });
    expect(fetch.mock.calls[0]![1].body).toBe('[1000,158,160.3,"\u00b5F",0.1]');
  });

  it.each([
    {
      name: 'an error reply keeps its kind and message',
      status: 400,
      body: '{"error":{"kind":"zero_division","message":"float division by zero"}}',
      kind: 'zero_division',
      message: 'float division by zero',
    },
    {
      name: 'an error status without the error object',
      status: 403,
      body: 'forbidden',
      kind: 'transport',
      message: 'The calculator answered 403',
    },
    {
      name: 'a success that is not JSON',
      status: 200,
      body: '<html>',
      kind: 'protocol',
      message: 'The calculator answered no JSON',
    },
    {
      name: 'a success that is not a number',
      status: 200,
      body: '"159.155"',
      kind: 'protocol',
      message: 'Expected a number for the reactance',
    },
  ])('fails on $name', async ({ status, body, kind, message }) => {
    stubFetch(status, body);
    const error = await calc_imp_cap(1000, 0, 'µF').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(BridgeError);
    expect(error).toMatchObject({ kind, message });
  });

  it('refuses a record that mixes numbers and "undefined"', async () => {
    stubFetch(200, JSON.stringify({ ...WORKED_EXAMPLE, abs_d: 'undefined' }));
    await expect(calculateWorkedExample()).rejects.toMatchObject({
      kind: 'protocol',
      message: 'Expected a number for abs_d',
    });
  });

  it('reports a server that does not answer', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))),
    );
    vi.stubGlobal('location', { search: '' });
    vi.stubGlobal('window', {});
    await expect(calc_imp_cap(1000, 1e-6, 'µF')).rejects.toMatchObject({
      kind: 'transport',
      message: 'The calculator does not answer (TypeError: Failed to fetch)',
    });
  });
});

describe('binary answers', () => {
  function stubBinary(status: number, body: BodyInit, type: string) {
    const fetch = vi.fn(
      async (_url: string) => new Response(body, { status, headers: { 'Content-Type': type } }),
    );
    vi.stubGlobal('fetch', fetch);
    vi.stubGlobal('location', { search: '' });
    return fetch;
  }

  it('answers the bytes of an octet stream', async () => {
    const fetch = stubBinary(200, new Uint8Array([76, 67, 82, 71]), 'application/octet-stream');
    const bytes = await callBinary('grid', [['QUORIN'], { quantity: 'frequency' }, null, []]);
    expect([...new Uint8Array(bytes)]).toEqual([76, 67, 82, 71]);
    expect(fetch.mock.calls[0]![0]).toBe('/api/grid');
  });

  it('refuses a JSON answer where bytes were asked for', async () => {
    stubBinary(200, '[1]', 'application/json');
    await expect(callBinary('grid', [])).rejects.toMatchObject({ kind: 'protocol' });
  });

  it('keeps the kind and message of a failure', async () => {
    stubBinary(
      400,
      '{"error":{"kind":"arguments","message":"grid: count must be at least 1"}}',
      'application/json',
    );
    await expect(callBinary('grid', [])).rejects.toMatchObject({
      kind: 'arguments',
      message: 'grid: count must be at least 1',
    });
  });
});
