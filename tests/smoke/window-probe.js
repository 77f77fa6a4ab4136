// SPDX-License-Identifier: MIT
// Run in the real page inside the window (LCR_WINDOW_PROBE): waits for the page's own first
// result, then enters a capacitance of 0 on the component tab, which the service answers with a
// zero division, and answers what the page shows for both as JSON text.

// Every element below `root`, shadow roots included.
function* elements(root) {
  for (const element of root.querySelectorAll('*')) {
    yield element;
    if (element.shadowRoot) yield* elements(element.shadowRoot);
  }
}
const find = (test) => {
  for (const element of elements(document)) if (test(element)) return element;
  return undefined;
};
// The text that a user reads, shadow roots included.
const text = () => {
  let all = '';
  for (const element of elements(document)) {
    for (const node of element.childNodes) if (node.nodeType === Node.TEXT_NODE) all += node.data;
    all += ' ';
  }
  return all.replace(/\s+/g, ' ');
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(test, what) {
  for (let i = 0; i < 100; ++i) {
    const found = test();
    if (found) return found;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const result = {};
result.accuracy = await until(() => /Impedance accuracy ± [0-9.]+ %/.exec(text())?.[0],
  'the first result');

const tab = await until(
  () => find((e) => e.getAttribute('role') === 'tab' && e.textContent.trim() === 'Component values'),
  'the component tab');
tab.click();
const field = await until(() => find((e) => e.dataset?.field === 'value'), 'the value field');
const input = await until(() => field.shadowRoot?.querySelector('input'), 'its input');
input.value = '0';
input.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
result.failure = await until(() => /A division by zero[^)]*\)/.exec(text())?.[0],
  'the failure');
return JSON.stringify(result);
