// The PIN pad's input: 4 to 6 digits, one more per key while fewer than six, one less per erase.

import { PIN_MAX } from '../../regles/pin/pin';

export { PIN_MAX, PIN_MIN, pinComplet } from '../../regles/pin/pin';

export function ajouterChiffre(saisie: string, chiffre: string): string {
  return /^[0-9]$/.test(chiffre) && saisie.length < PIN_MAX ? saisie + chiffre : saisie;
}

export function effacerChiffre(saisie: string): string {
  return saisie.slice(0, -1);
}


/** What a key of the physical keyboard does to the pad; null when the key is not the pad's. */
export function toucheClavier(cle: string): { type: 'chiffre'; chiffre: string } | { type: 'effacer' } | { type: 'valider' } | null {
  if (/^[0-9]$/.test(cle)) return { type: 'chiffre', chiffre: cle };
  if (cle === 'Backspace') return { type: 'effacer' };
  if (cle === 'Enter') return { type: 'valider' };
  return null;
}

export function messageIncorrect(essaisRestants: number): string {
  return `Code incorrect. ${essaisRestants} essai${essaisRestants > 1 ? 's' : ''} avant blocage.`;
}
