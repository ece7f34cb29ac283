// The system the station runs on, as it says it once per page; null until then, on failure and
// outside the station, where the words stay neutral.

import { signal } from '@preact/signals';
import { invoke } from '../../pont/pont';
import { lireSysteme, mot as motPour, type Mot, type Systeme } from '../../regles/commun/systeme';

export const systeme = signal<Systeme | null>(null);

export async function lireSystemeDuPoste(): Promise<void> {
  try {
    systeme.value = lireSysteme((await invoke('poste_identite')).systeme);
  } catch {
    // The neutral words stay.
  }
}

/** The words of `cle` for this station's system. */
export function mot(cle: Mot, valeur?: string): string {
  return motPour(cle, systeme.value, valeur);
}
