// Browser tests of the pages outside the shell: Debian's Chromium driven by playwright-core, the
// pages built for the stand-in service and served on the loopback interface.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['tests/navigateur/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 180_000,
  },
});
