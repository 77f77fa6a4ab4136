// SPDX-License-Identifier: MIT
// The window keystroke benchmark's probe (LCR_WINDOW_PROBE): edits the page as keystrokes would
// (each an input event on the field, or an arrow key's keydown) and answers, in ms from the last
// keystroke of each edit, when its answer was on screen: |Z| typed on the impedance tab to its
// figures, the frequency typed and stepped on the map tab to the map and the curves both drawn.
const RESULT = ['lcr-accuracy-result'];
const DRAWN = ['lcr-map-drawn', 'lcr-curves-drawn'];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The first element matching `selector`, looked for through every shadow root. */
function find(selector, root = document) {
  const here = root.querySelector(selector);
  if (here) return here;
  for (const element of root.querySelectorAll('*')) {
    const inner = element.shadowRoot && find(selector, element.shadowRoot);
    if (inner) return inner;
  }
  return null;
}

async function until(test) {
  for (let i = 0; i < 1000 && !test(); ++i) await pause(2);
  if (!test()) throw new Error('no answer within 2 s');
}

/** Waits for every mark to follow `key` (a time), and answers when the last of them came. */
async function answered(marks, key) {
  const after = (m) => performance.getEntriesByName(m).find((e) => e.startTime > key);
  await until(() => marks.every(after));
  await pause(150);
  return Math.max(...marks.map((m) => after(m).startTime)) - key;
}

function field(label) {
  const input = find(`lcr-numeric-input[label="${label}"]`)?.shadowRoot?.querySelector('input');
  if (!input) throw new Error(`no field ${label}`);
  return input;
}

/** Types `text` over the field's text, a key every 30 ms; answers the last key's time. */
async function type(label, text) {
  const input = field(label);
  let key = 0;
  for (let i = 1; i <= text.length; ++i) {
    if (i > 1) await pause(30);
    input.value = text.slice(0, i);
    key = performance.now();
    input.dispatchEvent(new InputEvent('input', { bubbles: true, composed: true }));
  }
  return key;
}

function step(label, key) {
  const at = performance.now();
  field(label).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, composed: true }));
  return at;
}

await until(() => performance.getEntriesByName(RESULT[0]).length > 0);
await pause(300);
const typedZ = [];
for (const text of ['2.2k', '4.7k']) typedZ.push(await answered(RESULT, await type('Impedance |Z|', text)));
const tab = [...(find('lcr-tabs')?.shadowRoot?.querySelectorAll('[role="tab"]') ?? [])].find(
  (t) => t.textContent.includes('Accuracy map'),
);
tab.click();
await until(() => DRAWN.every((m) => performance.getEntriesByName(m).length > 0));
await pause(300);
const typedF = [];
for (const text of ['12k', '3.3k']) typedF.push(await answered(DRAWN, await type('Frequency', text)));
const stepped = [];
for (let i = 0; i < 6; ++i) {
  stepped.push(await answered(DRAWN, step('Frequency', i % 2 ? 'ArrowDown' : 'ArrowUp')));
}
return JSON.stringify({ typedZ, typedF, stepped });
