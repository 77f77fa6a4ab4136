// SPDX-License-Identifier: MIT
// The built page holds exactly the files the program installs: run after the build.
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { describe, expect, it } from 'vitest';

// LCR_PAGE_DIR: the page a CMake build directory made; otherwise `npm run build`'s own.
const dist = process.env.LCR_PAGE_DIR ?? path.join(__dirname, 'dist');
const BUNDLES = [
  'index',
  'runtime',
  'arb_and_log',
  'checkbox',
  'darkModeSwitch',
  'dropdown',
  'expander',
  'input',
  'numericInput',
  'radioButton',
  'tabs',
];

describe('web/dist', () => {
  const files = existsSync(dist) ? readdirSync(dist).sort() : [];

  it('has been built', () => {
    expect(existsSync(path.join(dist, 'index.html')), 'build the page first').toBe(true);
  });

  it('holds index.html, the bundles with their maps, four fonts and six images, nothing else', () => {
    const scripts = BUNDLES.flatMap((name) => [`${name}.bundle.js`, `${name}.bundle.js.map`]);
    const fonts = files.filter((f) => /^[0-9a-f]{20}\.ttf$/.test(f));
    const images = files.filter((f) => /^[0-9a-f]{20}\.png$/.test(f));
    expect(fonts).toHaveLength(4);
    expect(images).toHaveLength(6);
    expect(files).toEqual(['index.html', ...scripts, ...fonts, ...images].sort());
  });

  it('preloads the four fonts from index.html, so they load beside the scripts', async () => {
    const { readFile } = await import('node:fs/promises');
    const html = await readFile(path.join(dist, 'index.html'), 'utf8');
    const preloaded = [
      ...html.matchAll(/<link rel="preload" href="([^"]+)" as="font"[^>]*crossorigin/g),
    ];
    expect(preloaded.map((m) => m[1]).sort()).toEqual(files.filter((f) => f.endsWith('.ttf')));
  });

  it('loads nothing from outside the page', async () => {
    const { readFile } = await import('node:fs/promises');
    const texts = await Promise.all(
      files
        .filter((f) => f.endsWith('.js') || f.endsWith('.html'))
        .map((f) => readFile(path.join(dist, f), 'utf8')),
    );
    // Licence headers name their sources; only code that fetches or links counts.
    const remote = texts.flatMap(
      (t) => t.match(/(?:src|href|url)\s*[=(]\s*["']?https?:\/\/[^"')\s]+/g) ?? [],
    );
    expect(remote).toEqual([]);
  });
});
