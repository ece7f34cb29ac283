// Cash session rules: the variance between counted and expected cash, the amount keypad, and the
// warnings that hold back or accompany the closing while sales wait in the queue.

import { arrondir2, lireMontant } from '../commun/montants';

export type Ecart = { libelle: 'Caisse juste' | 'Excédent' | 'Manquant'; ecart: number; montant: number };

/**
 * Variance counted − expected, shown as "Caisse juste", "Excédent" or "Manquant" with its absolute
 * value; null when the expected amount is unknown or nothing is counted.
 */
export function ecartCaisse(attendu: number | null, compteSaisi: string): Ecart | null {
  if (attendu === null || compteSaisi.trim() === '') return null;
  const ecart = arrondir2(lireMontant(compteSaisi) - attendu);
  return { libelle: libelleEcart(ecart), ecart, montant: Math.abs(ecart) };
}

export const TOUCHES_CLAVIER = ['7', '8', '9', '4', '5', '6', '1', '2', '3', '00', '0', '000'] as const;
export type ToucheClavier = (typeof TOUCHES_CLAVIER)[number] | 'Effacer' | 'Retirer le dernier chiffre';

/** One key of the amount keypad: digits appended, leading zeros dropped, at most 12 characters. */
export function toucherClavier(texte: string, touche: ToucheClavier): string {
  if (touche === 'Effacer') return '';
  if (touche === 'Retirer le dernier chiffre') return texte.slice(0, -1);
  return (texte + touche).replace(/^0+(?=\d|$)/, '').slice(0, 12);
}

/** Keyboard typing keeps digits and one decimal comma, without leading zeros, 12 characters at most. */
export function saisieClavier(texte: string): string {
  const propre = texte.replace(/[^0-9,.]/g, '').replace('.', ',');
  const [entier = '', ...reste] = propre.split(',');
  const virgule = reste.length > 0 ? `,${reste.join('').slice(0, 2)}` : '';
  return (entier.replace(/^0+(?=\d)/, '').replace(/^0+$/, virgule ? '0' : '') + virgule).slice(0, 12);
}

/** The alert while sales of this scope wait in the queue (closing is then disabled). */
export function alerteVentesEnAttente(n: number): string | null {
  if (n <= 0) return null;
  return n === 1
    ? '1 vente encaissée hors ligne n\'est pas encore au serveur : le rapport Z ne la compte pas. Synchronisez avant de clôturer.'
    : `${n} ventes encaissées hors ligne ne sont pas encore au serveur : le rapport Z ne les compte pas. Synchronisez avant de clôturer.`;
}

/** The warning while sales are refused (closing stays possible). */
export function alerteVentesRefusees(n: number): string | null {
  if (n <= 0) return null;
  return n === 1
    ? '1 vente refusée à régulariser (fenêtre Synchronisation) : son argent est dans le tiroir mais pas dans le rapport Z. Régularisez avant de clôturer, ou expliquez l\'écart dans la note.'
    : `${n} ventes refusées à régulariser (fenêtre Synchronisation) : leur argent est dans le tiroir mais pas dans le rapport Z. Régularisez avant de clôturer, ou expliquez l'écart dans la note.`;
}

/** "Clôturer la caisse" is refused while any sale of the scope waits. */
export const clotureAutorisee = (enAttente: number): boolean => enAttente === 0;

export interface RapportZ {
  openingFloat: number;
  ventesEspeces: number;
  attenduEnCaisse: number;
  compte: number | null;
  ecart: number | null;
  totalVentes: number;
  nombreVentes: number;
  annulations: number;
  totalAnnulations: number;
  parMoyenPaiement: Readonly<Record<'cash' | 'mobile_money' | 'card' | 'credit', number>>;
}

const LIBELLES_Z: ReadonlyArray<readonly ['cash' | 'mobile_money' | 'card' | 'credit', string]> = [
  ['cash', 'Espèces'],
  ['mobile_money', 'Mobile Money'],
  ['card', 'Carte'],
  ['credit', 'À crédit'],
];

/** The rows of the Z report as the closing window lists them (label, amount). */
export function lignesRapportZ(r: RapportZ): Array<{ libelle: string; montant: number }> {
  const lignes = [{ libelle: 'Fond de caisse', montant: r.openingFloat }];
  for (const [moyen, libelle] of LIBELLES_Z) {
    const montant = r.parMoyenPaiement[moyen] ?? 0;
    if (montant > 0) lignes.push({ libelle, montant });
  }
  lignes.push({ libelle: `Ventes (${r.nombreVentes} ${r.nombreVentes > 1 ? 'tickets' : 'ticket'})`, montant: r.totalVentes });
  if (r.annulations > 0) lignes.push({ libelle: `Annulations (${r.annulations})`, montant: r.totalAnnulations });
  lignes.push({ libelle: 'Attendu dans le tiroir', montant: r.attenduEnCaisse });
  return lignes;
}

/** The closing sheet read from the closed session; `chiffres` null when its totals are not there. */
export interface FicheCloture {
  code: string;
  ouverteLe: string | null;
  clotureeLe: string | null;
  chiffres: {
    fondDeDepart: number;
    parMoyen: RapportZ['parMoyenPaiement'];
    totalEncaisse: number;
    attenduEnCaisse: number;
    compte: number | null;
    ecart: number | null;
    nombreVentes: number;
    nombreAnnulations: number;
    montantAnnulations: number;
  } | null;
}

export const FICHE_INDISPONIBLE = 'Fiche indisponible : consultez les clôtures sur Quillmark web.';

/** "Caisse juste" / "Excédent" / "Manquant" of a known variance. */
export function libelleEcart(ecart: number): Ecart['libelle'] {
  return ecart === 0 ? 'Caisse juste' : ecart > 0 ? 'Excédent' : 'Manquant';
}

/** The sheet's figures as label and amount rows (amount null for "Compté : non compté"). */
export function lignesFiche(c: NonNullable<FicheCloture['chiffres']>): Array<{ libelle: string; montant: number | null; texte?: string }> {
  const lignes: Array<{ libelle: string; montant: number | null; texte?: string }> = [{ libelle: 'Fond de départ', montant: c.fondDeDepart }];
  for (const [moyen, libelle] of LIBELLES_Z) {
    if ((c.parMoyen[moyen] ?? 0) > 0) lignes.push({ libelle, montant: c.parMoyen[moyen] });
  }
  lignes.push({ libelle: 'Total encaissé', montant: c.totalEncaisse });
  lignes.push({ libelle: 'Tickets', montant: null, texte: String(c.nombreVentes) });
  if (c.nombreAnnulations > 0) lignes.push({ libelle: `Annulations (${c.nombreAnnulations})`, montant: c.montantAnnulations });
  lignes.push({ libelle: 'Attendu en caisse', montant: c.attenduEnCaisse });
  if (c.compte === null) lignes.push({ libelle: 'Compté', montant: null, texte: 'non compté' });
  else {
    lignes.push({ libelle: 'Compté', montant: c.compte });
    if (c.ecart !== null) lignes.push({ libelle: libelleEcart(c.ecart), montant: Math.abs(c.ecart) });
  }
  return lignes;
}
