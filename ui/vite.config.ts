// One build for the three pages of the station: the till (index), the opening window (demarrage)
// and the customer display (afficheur). The shell embeds the output folder in the executable.
/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  plugins: [preact()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: resolve(ici, 'index.html'),
        demarrage: resolve(ici, 'demarrage.html'),
        afficheur: resolve(ici, 'afficheur.html'),
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'tests/unitaires/**/*.test.ts'],
    environment: 'node',
    passWithNoTests: true,
  },
});
