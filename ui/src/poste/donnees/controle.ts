// The manager's control (`pos_control_journal`) and the team comparison (`pos_staff_comparison`).

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { arrondir1, arrondir2 } from '../../regles/commun/montants';
import { SANS_NOM } from '../../regles/caisse/controle';
import type { LigneEquipeBrute } from '../../regles/caisse/equipe';
import { exiger } from './joignable';
import { argumentOrg } from './portee';
import { nombreSouple, objet, texteOuNull } from './nombres';

export const LIMITE_CONTROLE = 50;
export const COMPARATIF_HORS_ORGANISATION = "Le comparatif n'existe qu'en organisation.";
export const MOIS_INVALIDE = 'Mois invalide.';

export interface ControleDuJour {
  totaux: {
    annulationsNombre: number;
    annulationsMontant: number;
    remisesNombre: number;
    remisesMontant: number;
    remisesTauxMoyen: number;
    cassesNombre: number;
    cassesCout: number;
    cassesCoutIncomplet: boolean;
  };
  annulations: Array<{ receiptNumber: string; soldAt: string | null; voidedAt: string | null; voidReason: string | null; total: number; sessionCode: string | null; venduPar: string; annulePar: string }>;
  remises: Array<{ receiptNumber: string; soldAt: string | null; subtotal: number; discount: number; total: number; taux: number; status: string; sessionCode: string | null; venduPar: string }>;
  casses: Array<{ survenueLe: string | null; article: string; quantite: number; cout: number; coutComplet: boolean; motif: string | null; surAddition: boolean; declareePar: string }>;
}

const montant = (v: unknown) => arrondir2(nombreSouple(v, 0));
const entier = (v: unknown) => Math.max(0, Math.trunc(nombreSouple(v, 0)));
const nom = (v: unknown) => texteOuNull(v)?.trim() || SANS_NOM;
const liste = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.map(objet) : []);

/** The function's answer as the window reads it. */
export function lireControle(x: unknown): ControleDuJour {
  const r = objet(x);
  const t = objet(r.totaux);
  return {
    totaux: {
      annulationsNombre: entier(t.annulationsNombre),
      annulationsMontant: montant(t.annulationsMontant),
      remisesNombre: entier(t.remisesNombre),
      remisesMontant: montant(t.remisesMontant),
      remisesTauxMoyen: arrondir1(nombreSouple(t.remisesTauxMoyen, 0)),
      cassesNombre: entier(t.cassesNombre),
      cassesCout: montant(t.cassesCout),
      cassesCoutIncomplet: t.cassesCoutIncomplet === true,
    },
    annulations: liste(r.annulations).map((a) => ({
      receiptNumber: String(a.receiptNumber ?? ''),
      soldAt: texteOuNull(a.soldAt),
      voidedAt: texteOuNull(a.voidedAt),
      voidReason: texteOuNull(a.voidReason),
      total: montant(a.total),
      sessionCode: texteOuNull(a.sessionCode),
      venduPar: nom(a.venduPar),
      annulePar: nom(a.annulePar),
    })),
    remises: liste(r.remises).map((a) => ({
      receiptNumber: String(a.receiptNumber ?? ''),
      soldAt: texteOuNull(a.soldAt),
      subtotal: montant(a.subtotal),
      discount: montant(a.discount),
      total: montant(a.total),
      taux: arrondir1(nombreSouple(a.taux, 0)),
      status: String(a.status ?? ''),
      sessionCode: texteOuNull(a.sessionCode),
      venduPar: nom(a.venduPar),
    })),
    casses: liste(r.casses).map((a) => ({
      survenueLe: texteOuNull(a.survenueLe),
      article: texteOuNull(a.article)?.trim() || 'Article supprimé',
      quantite: nombreSouple(a.quantite, 0),
      cout: montant(a.cout),
      coutComplet: a.coutComplet !== false,
      motif: texteOuNull(a.motif),
      surAddition: a.surAddition === true,
      declareePar: nom(a.declareePar),
    })),
  };
}

/** Today's control (date YYYY-MM-DD in the workspace's zone); rejects with the service's message. */
export async function lireControleDuJour(espace: Espace, jour: string): Promise<ControleDuJour> {
  const data = await exiger(hote().rpc('pos_control_journal', { ...argumentOrg(espace), p_from: jour, p_to: jour, p_limit: LIMITE_CONTROLE }));
  return lireControle(data);
}

export function lireLigneEquipe(x: unknown): LigneEquipeBrute {
  const r = objet(x);
  return {
    userId: String(r.user_id ?? ''),
    nom: texteOuNull(r.full_name),
    chiffre: montant(r.revenue),
    nombreVentes: entier(r.sale_count),
    panierMoyen: montant(r.average_basket),
    annulations: entier(r.voided_count),
    montantAnnule: montant(r.voided_amount),
    sessionsCloturees: entier(r.closed_session_count),
    ecartMoyen: r.average_variance === null || r.average_variance === undefined ? null : montant(r.average_variance),
  };
}

/** The month's rows, from its first day to the first day of the next. */
export async function lireComparatif(espace: Espace, debut: string, fin: string): Promise<LigneEquipeBrute[]> {
  if (espace.kind !== 'org') throw new Error(COMPARATIF_HORS_ORGANISATION);
  if (!/^\d{4}-\d{2}-01$/.test(debut) || !/^\d{4}-\d{2}-01$/.test(fin) || fin <= debut) throw new Error(MOIS_INVALIDE);
  const data = await exiger(hote().rpc('pos_staff_comparison', { p_org: espace.organizationId, p_start: debut, p_end: fin }));
  return (Array.isArray(data) ? data : []).map(lireLigneEquipe);
}
