// SPDX-License-Identifier: MIT
// End-to-end tests: the built page in Chromium against the real program's browser back-end.
import { defineConfig } from 'vitest/config';

import { WAIT_MS } from './tests/e2e/launch.mjs';

export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    // Each wait has WAIT_MS; a test or hook holds a few of them in a row.
    testTimeout: 4 * WAIT_MS,
    hookTimeout: 3 * WAIT_MS,
    expect: { poll: { timeout: WAIT_MS } },
    fileParallelism: false,
  },
});
