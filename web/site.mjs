// SPDX-License-Identifier: MIT
// Finishes the static site that webpack built into SITE (scripts/site): the WebAssembly core
// beside the page, the app's icons and manifest, the page's Content-Security-Policy and the
// service worker's list of files, then prints the site's size.
//   node site.mjs SITE CORE_DIR
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

const [site, coreDir] = process.argv.slice(2);
if (!site || !coreDir) {
  console.error('usage: node site.mjs SITE CORE_DIR');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const file = (name) => path.join(site, name);

for (const name of ['lcr-core.js', 'lcr-core.wasm']) copyFileSync(path.join(coreDir, name), file(name));
// Source maps only help a developer's inspector; the site does without them.
for (const name of readdirSync(site)) if (name.endsWith('.map')) rmSync(file(name));

// An installed app wants icons of 192 and 512 pixels; the logo is drawn at 64.
const logo = path.join(here, 'src/assets/images/logo.png');
for (const size of [192, 512]) {
  execFileSync('convert', [logo, '-filter', 'point', '-resize', `${size}x${size}`, file(`icon-${size}.png`)]);
}
const title = 'Accuracy Calculation Tool - 7QT204';
writeFileSync(
  file('site.webmanifest'),
  `${JSON.stringify(
    {
      name: title,
      short_name: 'LCR accuracy',
      description: 'The accuracy of the LCR meters PELKAR and QUORIN, computed in the browser',
      start_url: '.',
      scope: '.',
      display: 'standalone',
      background_color: '#ffffff',
      theme_color: '#1f4e79',
      icons: [192, 512].map((size) => ({
        src: `icon-${size}.png`,
        sizes: `${size}x${size}`,
        type: 'image/png',
        purpose: 'any',
      })),
    },
    null,
    2,
  )}\n`,
);

// The page may load and run only what comes from its own origin, and compile WebAssembly.
const policy = [
  "default-src 'self'",
  "script-src 'self' 'wasm-unsafe-eval'",
  "object-src 'none'",
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
const page = readFileSync(file('index.html'), 'utf8');
const head = '<meta charset="utf-8"/>';
if (!page.includes(head)) throw new Error(`index.html has no ${head} to put the policy after`);
writeFileSync(
  file('index.html'),
  page.replace(
    head,
    `${head}<meta http-equiv="Content-Security-Policy" content="${policy}"/>` +
      '<meta name="lcr-core" content="core-worker.js"/>' +
      '<link rel="manifest" href="site.webmanifest"/><meta name="theme-color" content="#1f4e79"/>',
  ),
);

// The service worker keeps every file but itself; its version is that of their content.
const files = readdirSync(site)
  .filter((name) => name !== 'service-worker.js')
  .sort();
const version = createHash('sha256');
for (const name of files) version.update(name).update(readFileSync(file(name)));
const worker = readFileSync(file('service-worker.js'), 'utf8');
const list = { version: version.digest('hex').slice(0, 16), files: ['./', ...files] };
writeFileSync(file('service-worker.js'), `self.LCR_SITE=${JSON.stringify(list)};\n${worker}`);

let raw = 0;
let gzip = 0;
for (const name of readdirSync(site)) {
  const bytes = readFileSync(file(name));
  raw += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
}
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`site: ${site}, ${readdirSync(site).length} files, ${kib(raw)}, ${kib(gzip)} gzipped`);
