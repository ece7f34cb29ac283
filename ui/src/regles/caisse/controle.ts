// The manager's control: today's date in the workspace, the lists' texts, and the months of the
// team comparison (counted in UTC+1, the business's reference zone).

import { formaterMontant, formaterQuantite, type Devise } from '../commun/montants';

export const SANS_NOM = 'Membre sans nom';
export const LISTE_RACCOURCIE = 'Liste raccourcie : la suite est au contrôle de Quillmark web.';

/** Who cancelled, and who sold when it was someone else. */
export function quiAnnule(annulePar: string, venduPar: string): string {
  return annulePar === venduPar ? annulePar : `${annulePar} (vendu par ${venduPar})`;
}

export const texteAnnulation = (numero: string, motif: string | null) => `${numero} · ${motif?.trim() || 'sans motif'}`;
export const texteRemise = (numero: string, taux: number) => `${numero} · ${formaterQuantite(taux)} %`;

export function texteCasse(article: string, quantite: number, motif: string | null): string {
  const base = `${article} × ${formaterQuantite(quantite)}`;
  return motif?.trim() ? `${base} · ${motif.trim()}` : base;
}

export const coutCasse = (cout: number, complet: boolean, devise: Devise) =>
  complet ? formaterMontant(cout, devise) : `${formaterMontant(cout, devise)} (coût incomplet)`;

/** A list is shortened when the total count is above the rows received. */
export const estRaccourcie = (total: number, recus: number) => total > recus;

export interface Mois {
  annee: number;
  /** 1 to 12. */
  mois: number;
}

const MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

/** The current month in UTC+1. */
export function moisCourant(maintenant: Date): Mois {
  const d = new Date(maintenant.getTime() + 3600_000);
  return { annee: d.getUTCFullYear(), mois: d.getUTCMonth() + 1 };
}

export function decalerMois(m: Mois, delta: number): Mois {
  const n = m.annee * 12 + (m.mois - 1) + delta;
  return { annee: Math.floor(n / 12), mois: (n % 12) + 1 };
}

export const libelleMois = (m: Mois) => `${MOIS[m.mois - 1]} ${m.annee}`;

const jour1 = (m: Mois) => `${String(m.annee).padStart(4, '0')}-${String(m.mois).padStart(2, '0')}-01`;

/** First day of the month and first day of the next, as the comparison takes them. */
export function bornesMois(m: Mois): { debut: string; fin: string } | null {
  if (!Number.isInteger(m.annee) || !Number.isInteger(m.mois) || m.mois < 1 || m.mois > 12 || m.annee < 1) return null;
  return { debut: jour1(m), fin: jour1(decalerMois(m, 1)) };
}

/** "{} encaissés · {} vente(s) · {} annulation(s)" for the month's rows. */
export function resumeEquipe(lignes: ReadonlyArray<{ chiffre: number; nombreVentes: number; annulations: number }>, devise: Devise): string {
  const chiffre = lignes.reduce((s, l) => s + l.chiffre, 0);
  const ventes = lignes.reduce((s, l) => s + l.nombreVentes, 0);
  const annulations = lignes.reduce((s, l) => s + l.annulations, 0);
  return `${formaterMontant(chiffre, devise)} encaissés · ${ventes} vente(s) · ${annulations} annulation(s)`;
}
