// SPDX-License-Identifier: MIT
// The "Share link" action: a link to the page at its settings and tab, never with the session
// token. Where the page's own address opens nowhere else (the window), the settings' fragment.
import { pageHome } from '../bridge';
import { linkFragment } from '../link';
import type { SettingsStore } from '../settings';

/** What "Share link" copies, and what the page says of it. */
export function linkToCopy(
  store: SettingsStore,
  tab: string,
  home: string,
): { text: string; said: string } {
  const fragment = linkFragment(store, tab, home);
  const hash = fragment === '' ? '' : `#${fragment}`;
  const place = globalThis.location;
  // The address without its query: that is where the program's token stands.
  const link = `${place.origin}${place.pathname}${hash}`;
  switch (pageHome()) {
    case 'window':
      return {
        text: hash || '#',
        said:
          `Copied the settings as "${hash || '#'}". This window's address opens nowhere else: ` +
          "add them to the page's address in a browser (lcr-accuracy --backend browser, or the " +
          'static site).',
      };
    case 'site':
      return { text: link, said: 'Link copied' };
    default:
      return {
        text: link,
        said:
          'Link copied, without the session token: it opens the page while this program runs, ' +
          'on this machine; the calculations need the address the program printed.',
      };
  }
}

/** What a page opened without the token says: the calls are refused, and what to do. */
export function withoutTokenText(hash: string): string {
  const add =
    hash.replace(/^#/, '') === '' ? '' : `, and add "${hash}" to it for this link's settings`;
  return (
    'This address has no session token, so the program refuses its calculations. Open the ' +
    `address lcr-accuracy printed when it started${add}.`
  );
}
