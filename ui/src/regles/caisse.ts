// Cash session rules: the variance between counted and expected cash, the amount keypad, and the
// warnings that hold back or accompany the closing while sales wait in the queue.

import { arrondir2, lireMontant } from './montants';

export type Ecart = { libelle: 'Caisse juste' | 'Excédent' | 'Manquant'; ecart: number; montant: number };

/**
 * Variance counted − expected, shown as "Caisse juste", "Excédent" or "Manquant" with its absolute
 * value; null when the expected amount is unknown or nothing is counted.
 */
export function ecartCaisse(attendu: number | null, compteSaisi: string): Ecart | null {
  if (attendu === null || compteSaisi.trim() === '') return null;
  const ecart = arrondir2(lireMontant(compteSaisi) - attendu);
  const libelle = ecart === 0 ? 'Caisse juste' : ecart > 0 ? 'Excédent' : 'Manquant';
  return { libelle, ecart, montant: Math.abs(ecart) };
}

export const TOUCHES_CLAVIER = ['7', '8', '9', '4', '5', '6', '1', '2', '3', '00', '0', '000'] as const;
export type ToucheClavier = (typeof TOUCHES_CLAVIER)[number] | 'Effacer' | 'Retirer le dernier chiffre';

/** One key of the amount keypad: digits appended, leading zeros dropped, at most 12 characters. */
export function toucherClavier(texte: string, touche: ToucheClavier): string {
  if (touche === 'Effacer') return '';
  if (touche === 'Retirer le dernier chiffre') return texte.slice(0, -1);
  return (texte + touche).replace(/^0+/, '').slice(0, 12);
}

/** The alert while sales of this scope wait in the queue (closing is then disabled). */
export function alerteVentesEnAttente(n: number): string | null {
  if (n <= 0) return null;
  return n === 1
    ? '1 vente encaissée hors ligne n\'est pas encore au serveur : le rapport Z ne la compte pas. Synchronisez avant de clôturer.'
    : `${n} ventes encaissées hors ligne ne sont pas encore au serveur : le rapport Z ne les compte pas. Synchronisez avant de clôturer.`;
}

/** The warning while sales are refused (closing stays possible). */
export function alerteVentesRefusees(n: number): string | null {
  if (n <= 0) return null;
  return n === 1
    ? '1 vente refusée à régulariser (fenêtre Synchronisation) : son argent est dans le tiroir mais pas dans le rapport Z. Régularisez avant de clôturer, ou expliquez l\'écart dans la note.'
    : `${n} ventes refusées à régulariser (fenêtre Synchronisation) : leur argent est dans le tiroir mais pas dans le rapport Z. Régularisez avant de clôturer, ou expliquez l'écart dans la note.`;
}

/** "Clôturer la caisse" is refused while any sale of the scope waits. */
export const clotureAutorisee = (enAttente: number): boolean => enAttente === 0;
