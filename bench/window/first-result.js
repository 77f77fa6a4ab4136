// SPDX-License-Identifier: MIT
// The window start-up benchmark's probe (LCR_WINDOW_PROBE): waits for the page's first result on
// screen and answers, in ms since the epoch, when its navigation started, when the page finished
// loading and when that result was shown.
const MARK = 'lcr-accuracy-result';
for (let i = 0; i < 300 && performance.getEntriesByName(MARK).length === 0; ++i) {
  await new Promise((resolve) => setTimeout(resolve, 10));
}
const shown = performance.getEntriesByName(MARK)[0];
if (!shown) throw new Error('no result within 3 s');
const navigation = performance.getEntriesByType('navigation')[0];
return JSON.stringify({
  origin: performance.timeOrigin,
  loaded: performance.timeOrigin + navigation.loadEventEnd,
  result: performance.timeOrigin + shown.startTime,
});
