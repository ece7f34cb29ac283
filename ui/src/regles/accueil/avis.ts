// The passing notices ("avis"): at most three shown, a fourth pushes out the oldest; non-error
// notices close by themselves, error notices stay until closed. The stack is a value; timers are
// the screen's, driven by `delaiFermeture`.

import type { Avis } from '../commun/resultat';

export interface AvisAffiche extends Avis {
  id: number;
  /** Label of the optional action ("Voir"…). */
  action?: string;
}

export const AVIS_MAX = 3;

/** Adds a notice at the end; the oldest go when more than three are shown. */
export function empilerAvis(pile: readonly AvisAffiche[], avis: AvisAffiche): AvisAffiche[] {
  return [...pile, avis].slice(-AVIS_MAX);
}

export function fermerAvis(pile: readonly AvisAffiche[], id: number): AvisAffiche[] {
  return pile.filter((a) => a.id !== id);
}

/** Milliseconds before a notice closes by itself; null for an error notice (stays until closed). */
export function delaiFermeture(avis: Pick<AvisAffiche, 'ton' | 'action'>): number | null {
  if (avis.ton === 'erreur') return null;
  return avis.action ? 12000 : 4500;
}
