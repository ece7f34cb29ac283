// The team comparison of the control window: cancellation rate, share of revenue, and the order of
// the rows with their ranks.

import { arrondir1 } from '../commun/montants';

export interface LigneEquipeBrute {
  userId: string;
  nom: string | null;
  chiffre: number;
  nombreVentes: number;
  panierMoyen: number;
  annulations: number;
  montantAnnule: number;
  sessionsCloturees: number;
  ecartMoyen: number | null;
}

export interface LigneEquipe extends Omit<LigneEquipeBrute, 'nom'> {
  nom: string;
  tauxAnnulation: number;
  partDuChiffre: number;
  rang: number;
}

/** Cancellations / (sales + cancellations) × 100, one decimal; 0 when none. */
export function tauxAnnulation(annulations: number, ventes: number): number {
  const total = annulations + ventes;
  return total > 0 ? arrondir1((annulations / total) * 100) : 0;
}

/** Revenue / total revenue × 100, one decimal; 0 when the total is 0. */
export function partDuChiffre(chiffre: number, total: number): number {
  return total > 0 ? arrondir1((chiffre / total) * 100) : 0;
}

/** Rows by revenue, then sales count (both descending), then user id; ranked from 1. */
export function comparatifEquipe(lignes: readonly LigneEquipeBrute[]): LigneEquipe[] {
  const total = lignes.reduce((s, l) => s + l.chiffre, 0);
  return [...lignes]
    .sort(
      (a, b) =>
        b.chiffre - a.chiffre || b.nombreVentes - a.nombreVentes || (a.userId < b.userId ? -1 : a.userId > b.userId ? 1 : 0),
    )
    .map((l, i) => ({
      ...l,
      nom: l.nom?.trim() || 'Membre sans nom',
      tauxAnnulation: tauxAnnulation(l.annulations, l.nombreVentes),
      partDuChiffre: partDuChiffre(l.chiffre, total),
      rang: i + 1,
    }));
}
