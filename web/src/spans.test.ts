// SPDX-License-Identifier: MIT
import { afterEach, describe, expect, it, vi } from 'vitest';

import { BridgeError } from './bridge';
import { readSpans, requestSpans, spanText } from './spans';
import type { Point } from './settings';

const POINT: Point = {
  device: 'QUORIN',
  src_imp: '100R',
  imp: 1000,
  freq: 1000,
  test_volt: 1,
  speed: 'medium',
  cable: '0m',
  bias: 'Off',
  mode: 'AC',
  temperature: 23,
};

const piece = (from: number, to: number, within = true) => ({
  from,
  to,
  from_included: true,
  to_included: true,
  ...(within ? {} : { verdict: 'guaranteed', within: false }),
});

afterEach(() => vi.unstubAllGlobals());

describe('spanText', () => {
  it('lists every piece with four significant digits, so that a border reads as it lies', () => {
    expect(spanText([piece(477464.83, 1e6)], 'nowhere')).toBe('from 477.5 kHz to 1 MHz');
    expect(spanText([piece(1591.549, 1e5), piece(159154.9, 2.5e5)], 'nowhere')).toBe(
      'from 1.592 kHz to 100 kHz and from 159.2 kHz to 250 kHz',
    );
    expect(spanText([piece(4, 4)], 'nowhere')).toBe('at 4 Hz');
    expect(spanText([], 'nowhere between 1 Hz and 20 MHz')).toBe('nowhere between 1 Hz and 20 MHz');
  });
});

describe('requestSpans', () => {
  it('asks the service once, with the path and the limit, and reads its answer', async () => {
    const answer = {
      pieces: [{ ...piece(1, 2e7, false), verdict: 'guaranteed', within: false }],
      within: [piece(477464.83, 1e6)],
      borders: [{ at: 477464.83, changes: [{ table: 'accuracy_row', before: 'F', after: 'E' }] }],
    };
    const fetch = vi.fn(async () => new Response(JSON.stringify(answer), { status: 200 }));
    vi.stubGlobal('fetch', fetch);
    vi.stubGlobal('location', { search: '?token=t' });
    const spans = await requestSpans(
      POINT,
      { along: 'inductance', value: 1e-6, from: 1, to: 2e7 },
      1,
    );
    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('/api/spans');
    const args = JSON.parse(init.body as string) as unknown[];
    expect(args.slice(1)).toEqual([
      { along: 'inductance', from: 1, to: 2e7, value: 1e-6 },
      'abs_acc',
      1,
    ]);
    expect(spans.within).toEqual([piece(477464.83, 1e6)]);
    expect(spans.borders[0]?.changes[0]?.after).toBe('E');
  });

  it('refuses an answer of the wrong form as a protocol error', () => {
    expect(() => readSpans({ pieces: [] })).toThrow(BridgeError);
    expect(() => readSpans({ pieces: [], within: [{ from: '1' }], borders: [] })).toThrow(
      /wrong form/,
    );
  });
});
