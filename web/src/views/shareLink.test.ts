// SPDX-License-Identifier: MIT
import { afterEach, describe, expect, it, vi } from 'vitest';

import { SettingsStore } from '../settings';
import { linkToCopy, withoutTokenText } from './shareLink';

const TOKEN = 'f00dfeedf00dfeedf00dfeedf00dfeed';

/** The page at `address`, served with the static site's core or not. */
function at(address: string, site = false) {
  const url = new URL(address);
  vi.stubGlobal('location', {
    protocol: url.protocol,
    origin: url.protocol === 'lcr:' ? 'null' : url.origin,
    pathname: url.pathname,
    search: url.search,
    hash: url.hash,
  });
  vi.stubGlobal('document', {
    querySelector: () => (site ? { content: 'core-worker.js' } : null),
  });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('Share link', () => {
  const store = new SettingsStore(0);
  store.edit('imp', '4.7k', 4700, true);

  it.each([
    [
      'the program, with its token',
      `http://127.0.0.1:8080/index.html?token=${TOKEN}&x=1#old`,
      false,
      'http://127.0.0.1:8080/index.html#tab=map&imp=4.7k',
      /without the session token/,
    ],
    [
      'the static site',
      'https://example.test/lcr/index.html?from=mail',
      true,
      'https://example.test/lcr/index.html#tab=map&imp=4.7k',
      /^Link copied$/,
    ],
    [
      'the window',
      'lcr://app/index.html',
      false,
      '#tab=map&imp=4.7k',
      /opens nowhere else.*in a browser/,
    ],
  ])('from %s gives the settings, never the token', (_, address, site, link, said) => {
    at(address, site);
    const copied = linkToCopy(store, 'map', 'accuracy');
    expect(copied.text).toBe(link);
    expect(copied.text).not.toContain(TOKEN);
    expect(copied.said).toMatch(said);
    expect(copied.said).not.toContain(TOKEN);
  });

  it('names the settings to add where the page came without the token', () => {
    expect(withoutTokenText('#imp=4.7k')).toMatch(/printed when it started, and add "#imp=4.7k"/);
    expect(withoutTokenText('')).not.toMatch(/add "/);
  });
});
