// The closing of a cash session: its Z report (`cash_session_report`, silent: no report on failure),
// the closing itself (`close_cash_session`) and the closing sheet read from the closed row.

import { hote } from '../hote/client';
import { arrondir2 } from '../../regles/commun/montants';
import type { FicheCloture, RapportZ } from '../../regles/caisse/caisse';
import { appeler, exiger } from './joignable';
import { nombreSouple, objet } from './nombres';
import { signaler } from './changements';

export const COMPTE_NEGATIF = 'Le montant compté ne peut pas être négatif.';
const MOYENS = ['cash', 'mobile_money', 'card', 'credit'] as const;

const montant = (v: unknown) => arrondir2(nombreSouple(v, 0));
const montantOuNull = (v: unknown) => (v === null || v === undefined ? null : montant(v));
const entier = (v: unknown) => Math.max(0, Math.trunc(nombreSouple(v, 0)));

function parMoyen(v: unknown): RapportZ['parMoyenPaiement'] {
  const o = objet(v);
  return Object.fromEntries(MOYENS.map((m) => [m, montant(o[m])])) as RapportZ['parMoyenPaiement'];
}

/** The function's answer as the window reads it. */
export function lireRapportZ(x: unknown): RapportZ {
  const r = objet(x);
  return {
    openingFloat: montant(r.opening_float),
    ventesEspeces: montant(r.cash_sales),
    attenduEnCaisse: montant(r.expected_cash),
    compte: montantOuNull(r.counted_cash),
    ecart: montantOuNull(r.variance),
    totalVentes: montant(r.sales_total),
    nombreVentes: entier(r.sales_count),
    annulations: entier(r.voided_count),
    totalAnnulations: montant(r.voided_total),
    parMoyenPaiement: parMoyen(r.by_payment_method),
  };
}

/** The Z report, or null when it cannot be read (closing stays possible). */
export async function lireRapportSession(sessionId: string): Promise<RapportZ | null> {
  const { data, error } = await appeler(hote().rpc('cash_session_report', { p_session_id: sessionId }));
  return error || data === null || typeof data !== 'object' ? null : lireRapportZ(data);
}

/** Closes the session; the counted amount is left out when nothing was counted. */
export async function cloturerSession(sessionId: string, compte: number | null, note: string): Promise<void> {
  if (compte !== null && !(compte >= 0)) throw new Error(COMPTE_NEGATIF);
  const args: Record<string, unknown> = { p_session_id: sessionId };
  if (compte !== null) args.p_counted = arrondir2(compte);
  if (note.trim() !== '') args.p_note = note.trim();
  await exiger(hote().rpc('close_cash_session', args));
  signaler('clotureCaisse');
}

const texte = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

/** A closed session's row; the figures only when its totals hold the methods and the expected cash is known. */
export function lireFicheCloture(x: unknown): FicheCloture {
  const r = objet(x);
  const totaux = objet(r.totals);
  const attendu = r.expected_cash ?? totaux.expected_cash;
  const chiffres =
    typeof totaux.by_payment_method === 'object' && totaux.by_payment_method !== null && attendu !== null && attendu !== undefined
      ? {
          fondDeDepart: montant(r.opening_float ?? totaux.opening_float),
          parMoyen: parMoyen(totaux.by_payment_method),
          totalEncaisse: montant(totaux.sales_total),
          attenduEnCaisse: montant(attendu),
          compte: montantOuNull(r.closing_counted),
          ecart: r.closing_counted === null || r.closing_counted === undefined ? null : montantOuNull(r.variance),
          nombreVentes: entier(totaux.sales_count),
          nombreAnnulations: entier(totaux.voided_count),
          montantAnnulations: montant(totaux.voided_total),
        }
      : null;
  return { code: typeof r.code === 'string' ? r.code : '', ouverteLe: texte(r.opened_at), clotureeLe: texte(r.closed_at), chiffres };
}

/** The closing sheet of a session; "Caisse introuvable." when the row is not there. */
export async function lireFicheSession(sessionId: string): Promise<FicheCloture> {
  const ligne = await exiger(
    hote()
      .from('cash_register_sessions')
      .select('code, opening_float, closing_counted, expected_cash, variance, totals, opened_at, closed_at')
      .eq('id', sessionId)
      .maybeSingle(),
  );
  if (!ligne) throw new Error('Caisse introuvable.');
  return lireFicheCloture(ligne);
}
