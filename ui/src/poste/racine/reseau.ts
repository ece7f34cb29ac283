// The till's two network flags: the browser's own, and whether the hosted service answers (set by
// every hosted call, and by the queue's health probe). "En ligne" needs both.

import { computed, signal } from '@preact/signals';

export const navigateurEnLigne = signal(typeof navigator === 'undefined' ? true : navigator.onLine);
export const serviceJoignable = signal(true);
export const enLigne = computed(() => navigateurEnLigne.value && serviceJoignable.value);

export function suivreReseau(): void {
  window.addEventListener('online', () => (navigateurEnLigne.value = true));
  window.addEventListener('offline', () => (navigateurEnLigne.value = false));
}
