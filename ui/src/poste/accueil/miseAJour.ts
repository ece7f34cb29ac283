// A newer station version known to the till (set by the update checks), for the top bar's button.

import { signal } from '@preact/signals';

export const versionDisponible = signal<string | null>(null);
