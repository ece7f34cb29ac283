// The till's theme and the page-wide behaviours every page shares. The choice lives in local storage
// under "quillmark-poste-theme": absent (follow the system), "clair" or "sombre"; the class `dark`
// on the document root carries the result. A change made in another window of the same profile
// applies at once.

import { signal } from '@preact/signals';
import { lireLocal, ecrireLocal, effacerLocal } from '../commun/stockage';

export type ChoixTheme = 'systeme' | 'clair' | 'sombre';
export const CLE_THEME = 'quillmark-poste-theme';

export const choixTheme = signal<ChoixTheme>('systeme');

export function lireChoixTheme(): ChoixTheme {
  const v = lireLocal(CLE_THEME);
  return v === 'clair' || v === 'sombre' ? v : 'systeme';
}

export function suivant(choix: ChoixTheme): ChoixTheme {
  return choix === 'systeme' ? 'clair' : choix === 'clair' ? 'sombre' : 'systeme';
}

function systemeSombre(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
}

function appliquer(): void {
  const sombre = choixTheme.value === 'sombre' || (choixTheme.value === 'systeme' && systemeSombre());
  document.documentElement.classList.toggle('dark', sombre);
}

export function changerTheme(choix: ChoixTheme): void {
  choixTheme.value = choix;
  if (choix === 'systeme') effacerLocal(CLE_THEME);
  else ecrireLocal(CLE_THEME, choix);
  appliquer();
}

export function initialiserTheme(): void {
  choixTheme.value = lireChoixTheme();
  appliquer();
  if (typeof matchMedia === 'function') {
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', appliquer);
  }
  window.addEventListener('storage', (e) => {
    if (e.key !== null && e.key !== CLE_THEME) return;
    choixTheme.value = lireChoixTheme();
    appliquer();
  });
}

export function refuserMenuContextuel(): void {
  window.addEventListener('contextmenu', (e) => e.preventDefault());
}
