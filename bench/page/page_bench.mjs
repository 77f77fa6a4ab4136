// SPDX-License-Identifier: MIT
// Page benchmark (not a test): page load to first result, a changed input to the updated result,
// the map and curves redrawn after a settings change, and the script size without source maps,
// in Chromium against the real program, or against the static site with its WebAssembly core
// (LCR_SITE, scripts/site's folder, served by python3 -m http.server; each run a cold load:
// a new browser context, no cache, no service worker yet; the size adds the core's files).
// Run: LCR_PROGRAM=build/default/app/lcr-accuracy node bench/page/page_bench.mjs [runs]
//      LCR_SITE=build/site node bench/page/page_bench.mjs [runs]
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { CHROMIUM_FLAGS, findChromium, startServer } from '../../web/tests/e2e/launch.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const web = path.join(root, 'web');
const { chromium } = createRequire(path.join(web, 'package.json'))('playwright-core');

const RUNS = Number(process.argv[2] ?? 10);
const REDRAWS = 20;
const MAP_MARKS = ['lcr-map-drawn', 'lcr-curves-drawn'];
const DEBOUNCE_MS = 50; // as in web/src/settings.ts
const MARK = 'lcr-accuracy-result';
const GOALS = {
  firstResultMs: 300,
  updateBeyondDebounceMs: 50,
  scriptGzipKiB: 150,
  redrawMs: 100,
};

/** Runs `act` and answers the time from its last keystroke to the next answer on screen. */
async function timeToAnswer(page, act) {
  const before = await page.evaluate((mark) => performance.getEntriesByName(mark).length, MARK);
  await act();
  await page.waitForFunction(
    ([mark, n]) => performance.getEntriesByName(mark).length > n,
    [MARK, before],
  );
  return page.evaluate((mark) => {
    const marks = performance.getEntriesByName(mark);
    return marks[marks.length - 1].startTime - window.lastKey;
  }, MARK);
}

/**
 * Runs `act` on the map tab and answers the time from its keystroke until the map and the
 * curves have both been drawn for the new settings.
 */
async function timeToRedraw(page, act) {
  const before = await page.evaluate(
    (marks) => marks.map((m) => performance.getEntriesByName(m).length),
    MAP_MARKS,
  );
  await act();
  await page.waitForFunction(
    ([marks, counts]) => marks.every((m, i) => performance.getEntriesByName(m).length > counts[i]),
    [MAP_MARKS, before],
  );
  return page.evaluate((marks) => {
    const last = marks.map((m) => performance.getEntriesByName(m).at(-1).startTime);
    return Math.max(...last) - window.lastKey;
  }, MAP_MARKS);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const show = (xs) => `median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

const program = await startServer();
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: CHROMIUM_FLAGS,
});
const firstResult = [];
const update = [];
const step = [];
const redraw = [];
try {
  {
    // The map and the curves follow a settings change: an arrow-key step of the frequency.
    const page = await browser.newPage({ viewport: { width: 1500, height: 1005 } });
    await page.goto(program.url);
    await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
    await page.waitForFunction(
      (marks) => marks.every((m) => performance.getEntriesByName(m).length > 0),
      MAP_MARKS,
    );
    await page.evaluate(() => {
      window.lastKey = 0;
      document.addEventListener('keydown', () => (window.lastKey = performance.now()), true);
    });
    const field = page.getByLabel('Frequency');
    for (let i = 0; i < REDRAWS; i++) {
      const key = i % 2 === 0 ? 'ArrowUp' : 'ArrowDown';
      redraw.push(await timeToRedraw(page, () => field.press(key)));
    }
    await page.close();
  }
  for (let run = 0; run < RUNS; run++) {
    const page = await browser.newPage({
      viewport: { width: 1500, height: 1005 },
    });
    await page.goto(program.url);
    await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, MARK);
    // Marks and navigation share the time origin: the mark's time is the time since navigation.
    firstResult.push(
      await page.evaluate((mark) => performance.getEntriesByName(mark)[0].startTime, MARK),
    );

    const field = page.getByLabel('Impedance |Z|');
    await field.click();
    await page.evaluate(() => {
      window.lastKey = 0;
      document.addEventListener('keydown', () => (window.lastKey = performance.now()), true);
    });
    await field.press('ControlOrMeta+A');
    // Typed: one request, after the pause.
    update.push(await timeToAnswer(page, () => field.pressSequentially('2.2k', { delay: 30 })));
    // A step with the arrow key wants no pause.
    step.push(await timeToAnswer(page, () => page.getByLabel('Frequency').press('ArrowUp')));
    await page.close();
  }
} finally {
  await browser.close();
  await program.stop();
}

// The page the program serves (web/dist beside it), or the site with its core and workers.
const site = process.env.LCR_SITE;
const dist = site ?? path.join(path.dirname(path.resolve(process.env.LCR_PROGRAM)), 'web', 'dist');
const scripts = readdirSync(dist).filter(
  (f) => f.endsWith('.bundle.js') || (site && /^(lcr-core\.(js|wasm)|core-worker\.js)$/.test(f)),
);
const scriptBytes = scripts.reduce((sum, f) => sum + statSync(path.join(dist, f)).size, 0);
const gzipBytes = scripts.reduce(
  (sum, f) => sum + gzipSync(readFileSync(path.join(dist, f)), { level: 9 }).length,
  0,
);
const beyond = update.map((t) => t - DEBOUNCE_MS);
console.log(`runs: ${RUNS}`);
console.log(`page load to first result: ${show(firstResult)} (goal ${GOALS.firstResultMs} ms)`);
console.log(
  `last keystroke to updated result: ${show(update)}; beyond the ${DEBOUNCE_MS} ms debounce: ` +
    `${show(beyond)} (goal ${GOALS.updateBeyondDebounceMs} ms)`,
);
console.log(`arrow-key step to updated result: ${show(step)}`);
console.log(
  `map and curves redrawn after a settings change (${REDRAWS} steps): ${show(redraw)} ` +
    `(goal ${GOALS.redrawMs} ms)`,
);
console.log(
  `script without maps: ${(scriptBytes / 1024).toFixed(1)} KiB, ` +
    `${(gzipBytes / 1024).toFixed(1)} KiB gzip in ${scripts.length} ${site ? 'files' : 'bundles'} ` +
    `(goal ${GOALS.scriptGzipKiB} KiB gzip)`,
);
