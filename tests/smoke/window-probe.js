// SPDX-License-Identifier: MIT
// Run in the real page inside the window (LCR_WINDOW_PROBE): waits for the page's own first
// result as it shows it, makes a failing call through the page's bridge and presses Share link,
// and answers all three as JSON text.

// Every element below `root`, shadow roots included.
function* elements(root) {
  for (const element of root.querySelectorAll('*')) {
    yield element;
    if (element.shadowRoot) yield* elements(element.shadowRoot);
  }
}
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
// Long enough for a slow, loaded machine; the shell waits a little longer for the answer.
async function until(test, what) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const found = test();
    if (found) return found;
    if (Date.now() > deadline) {
      throw new Error(`waited 60 s for ${what}; saw: ${text().slice(0, 300)}`);
    }
    await sleep(100);
  }
}

const result = {};
result.accuracy = await until(() => /Impedance (?:measurement )?accuracy\s*±\s*([0-9.]+)\s*%/.exec(text())?.[1],
  'the first result');

// A failing call through the page's own bridge: its kind and message arrive whole.
try {
  await globalThis.lcrBridge.callJson('calc_imp_cap', ['1000', 1e-6, 'µF']);
  result.failure = 'no failure';
} catch (error) {
  result.failure = { name: error.name, kind: error.kind, message: error.message };
}
// "Share link" in the window: lcr:// opens nowhere else, so it offers the settings' fragment.
const share = [...elements(document)].find(
  (e) => e instanceof HTMLButtonElement && e.textContent.trim() === 'Share link',
);
share.click();
// Copied, or (where the engine refuses the clipboard to a click that is no user's) shown to copy
// by hand.
result.shared = await until(
  () => /Copied the settings as "(#[^"]*)"|Copy it from here: (\S+)/.exec(text())?.slice(1).join(''),
  'what Share link says',
);
result.copied = /Copied the settings as/.test(text());
return JSON.stringify(result);
