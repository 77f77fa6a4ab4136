// SPDX-License-Identifier: MIT
// Page benchmark (not a test): page load to first result, a changed input to the updated result,
// and the total script size without source maps, in Chromium against the real program.
// Run: LCR_PROGRAM=build/default/app/lcr-accuracy node bench/page/page_bench.mjs [runs]
import { readdirSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { CHROMIUM_FLAGS, findChromium, startProgram } from '../../web/tests/e2e/launch.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const web = path.join(root, 'web');
const { chromium } = createRequire(path.join(web, 'package.json'))('playwright-core');

const RUNS = Number(process.argv[2] ?? 10);
const DEBOUNCE_MS = 150; // as in web/src/index.ts
const MARK = 'lcr-accuracy-result';
const GOALS = {
  firstResultMs: 300,
  updateBeyondDebounceMs: 50,
  scriptKiB: 150,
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

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const show = (xs) => `median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

const program = await startProgram();
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: CHROMIUM_FLAGS,
});
const firstResult = [];
const update = [];
const step = [];
try {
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

// The page the program serves: web/dist beside it.
const dist = path.join(path.dirname(path.resolve(process.env.LCR_PROGRAM)), 'web', 'dist');
const scripts = readdirSync(dist).filter((f) => f.endsWith('.bundle.js'));
const scriptBytes = scripts.reduce((sum, f) => sum + statSync(path.join(dist, f)).size, 0);
const beyond = update.map((t) => t - DEBOUNCE_MS);
console.log(`runs: ${RUNS}`);
console.log(`page load to first result: ${show(firstResult)} (goal ${GOALS.firstResultMs} ms)`);
console.log(
  `last keystroke to updated result: ${show(update)}; beyond the ${DEBOUNCE_MS} ms debounce: ` +
    `${show(beyond)} (goal ${GOALS.updateBeyondDebounceMs} ms)`,
);
console.log(`arrow-key step to updated result: ${show(step)}`);
console.log(
  `script without maps: ${(scriptBytes / 1024).toFixed(1)} KiB in ${scripts.length} bundles ` +
    `(goal ${GOALS.scriptKiB} KiB)`,
);
