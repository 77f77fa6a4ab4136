// SPDX-License-Identifier: MIT
// Calls the bridge the way the calculator page does and reports in the title, so that the host's
// debug log ("page title: ...") tells the smoke test what the page received.
'use strict';

const expected = {
  imp_acc: 1.492, abs_acc: 1.522, abs_pha: 0.88, upper: 507.612, lower: 492.388,
  pha_acc: 0.8551, abs_d: 0.01536,
};
const expectedFailure = 'calc_imp_cap: argument 1 (f) must be a number, not string';

async function call(op, args) {
  const token = new URLSearchParams(location.search).get('token') ?? '';
  const response = await fetch(`/api/${op}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Api-Token': token },
    body: JSON.stringify(args),
  });
  const body = await response.json();
  if (!response.ok) throw new Error(body.error.message);
  return body;
}

function show(id, text) {
  document.getElementById(id).textContent = text;
}

async function run() {
  const record = await call('calculation',
    ['QUORIN', '100R', 500, 10000, 0.5, 'medium', '1m', 'Voltage', 'AC', 35]);
  const recordText = JSON.stringify(record);
  show('record', recordText);
  let failure = 'no failure';
  try {
    await call('calc_imp_cap', ['1000', 1e-6, 'µF']);
  } catch (error) {
    failure = error.message;
  }
  show('failure', failure);
  const ok = recordText === JSON.stringify(expected) && failure === expectedFailure;
  return `bridge ${ok ? 'ok' : 'failed'}: ${recordText} / ${failure}`;
}

run().catch((error) => `bridge failed: ${error}`).then((verdict) => {
  const element = document.getElementById('verdict');
  element.textContent = verdict.startsWith('bridge ok') ? 'bridge ok' : 'bridge failed';
  element.className = verdict.startsWith('bridge ok') ? 'ok' : 'failed';
  document.title = verdict;
});
