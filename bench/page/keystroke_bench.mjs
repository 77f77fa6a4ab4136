// SPDX-License-Identifier: MIT
// Keystroke benchmark (not a test): the time from the last keystroke of an edit to its answer on
// screen, in Chromium against the real program, for one or more builds in turn in each round, so
// that a build before a change and one after it are measured in one run. Each build is a
// program with its page beside it (web/dist).
//   impedance tab, typed: |Z| typed as "2.2k" (30 ms between keys), to the figures shown;
//   map tab, typed: the frequency typed as "12k", to the map and the curves both drawn;
//   map tab, stepped: the frequency stepped with an arrow key, to both drawn.
// Run: node bench/page/keystroke_bench.mjs ROUNDS PROGRAM [OTHER_PROGRAM...]
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { CHROMIUM_FLAGS, findChromium, startProgram } from '../../web/tests/e2e/launch.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { chromium } = createRequire(path.join(root, 'web', 'package.json'))('playwright-core');

const ROUNDS = Number(process.argv[2] ?? 5);
const PROGRAMS = process.argv.slice(3);
if (PROGRAMS.length === 0) {
  console.error('usage: keystroke_bench.mjs ROUNDS PROGRAM [OTHER_PROGRAM...]');
  process.exit(2);
}
const STEPS = 6;
const RESULT = ['lcr-accuracy-result'];
const DRAWN = ['lcr-map-drawn', 'lcr-curves-drawn'];
const GOAL_MS = 100;

/** Runs `act` and answers the time from its last keystroke until every mark in `marks` follows it. */
async function timeTo(page, marks, act) {
  await page.evaluate(() => (window.lastKey = Infinity));
  await act();
  await page.waitForFunction(
    (names) =>
      names.every((m) => performance.getEntriesByName(m).some((e) => e.startTime > window.lastKey)),
    marks,
  );
  // Let a late, unwanted answer show itself before the next edit.
  await page.waitForTimeout(150);
  return page.evaluate(
    (names) =>
      Math.max(
        ...names.map(
          (m) =>
            performance.getEntriesByName(m).find((e) => e.startTime > window.lastKey).startTime,
        ),
      ) - window.lastKey,
    marks,
  );
}

async function measure(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1500, height: 1005 } });
  await page.goto(url);
  await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, RESULT[0]);
  await page.evaluate(() =>
    document.addEventListener('keydown', () => (window.lastKey = performance.now()), true),
  );
  const typedZ = [];
  const typedF = [];
  const stepped = [];
  const impedance = page.getByLabel('Impedance |Z|');
  for (const text of ['2.2k', '4.7k']) {
    await impedance.click();
    await impedance.press('ControlOrMeta+A');
    typedZ.push(await timeTo(page, RESULT, () => impedance.pressSequentially(text, { delay: 30 })));
  }
  await page.getByRole('tab', { name: 'Accuracy map and curves' }).click();
  await page.waitForFunction(
    (marks) => marks.every((m) => performance.getEntriesByName(m).length > 0),
    DRAWN,
  );
  const frequency = page.getByLabel('Frequency');
  for (const text of ['12k', '3.3k']) {
    await frequency.click();
    await frequency.press('ControlOrMeta+A');
    typedF.push(await timeTo(page, DRAWN, () => frequency.pressSequentially(text, { delay: 30 })));
  }
  for (let i = 0; i < STEPS; i++) {
    const key = i % 2 === 0 ? 'ArrowUp' : 'ArrowDown';
    stepped.push(await timeTo(page, DRAWN, () => frequency.press(key)));
  }
  await page.close();
  return { typedZ, typedF, stepped };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = Math.floor(s.length / 2);
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

const figures = PROGRAMS.map(() => ({ typedZ: [], typedF: [], stepped: [] }));
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_FLAGS });
const load = [];
try {
  for (let round = 0; round < ROUNDS; round++) {
    load.push(os.loadavg()[0]);
    for (const [i, program] of PROGRAMS.entries()) {
      process.env.LCR_PROGRAM = program;
      const running = await startProgram();
      try {
        const got = await measure(browser, running.url);
        for (const key of Object.keys(got)) figures[i][key].push(...got[key]);
      } finally {
        await running.stop();
      }
    }
  }
} finally {
  await browser.close();
}

console.log(
  `rounds: ${ROUNDS}, builds in turn; load average ${median(load).toFixed(1)} on ${os.cpus().length} CPUs`,
);
console.log(`goal: within ${GOAL_MS} ms of the last keystroke (medians, ms; max in brackets)`);
const cell = (xs) => `${median(xs).toFixed(1)} (${Math.max(...xs).toFixed(1)})`;
console.log(['build', 'impedance typed', 'map+curves typed', 'map+curves stepped'].join(' | '));
PROGRAMS.forEach((program, i) => {
  const f = figures[i];
  console.log([program, cell(f.typedZ), cell(f.typedF), cell(f.stepped)].join(' | '));
});
if (PROGRAMS.length > 1) {
  const base = figures[0];
  PROGRAMS.slice(1).forEach((program, j) => {
    const f = figures[j + 1];
    const ratio = (key) => (median(f[key]) / median(base[key])).toFixed(2);
    console.log(
      `${program} / ${PROGRAMS[0]}: ${ratio('typedZ')} | ${ratio('typedF')} | ${ratio('stepped')}`,
    );
  });
}
