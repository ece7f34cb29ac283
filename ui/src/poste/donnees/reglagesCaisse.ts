// The till settings (`pos_settings`): a missing row or a failed read gives the defaults, every
// value is brought within its bounds.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { MOYENS_PAIEMENT, REGLAGES_CAISSE_DEFAUT, type ReglagesCaisse } from '../../regles/vente/catalogue';
import { arrondir2 } from '../../regles/commun/montants';
import { appeler } from './joignable';
import { limiterA } from './portee';
import { nombreSouple, objet } from './nombres';

const COLONNES =
  'receipt_header, receipt_footer, vat_rate, payment_methods, max_discount_percent, require_client_for_credit, default_float, ticket_prefix, cashier_can_void, cashier_can_discount';

function texteCoupe(v: unknown, max: number): string {
  return typeof v === 'string' ? Array.from(v.trim()).slice(0, max).join('') : '';
}

function borne(v: unknown, min: number, max: number, defaut: number): number {
  if (v === null || v === undefined) return defaut;
  const n = nombreSouple(v, Number.NaN);
  if (Number.isNaN(n)) return defaut;
  return arrondir2(Math.min(Math.max(n, min), max));
}

export function normaliserReglagesCaisse(ligne: unknown): ReglagesCaisse {
  if (ligne === null || ligne === undefined) return { ...REGLAGES_CAISSE_DEFAUT };
  const r = objet(ligne);
  const listes = Array.isArray(r.payment_methods) ? r.payment_methods : [];
  const moyens = MOYENS_PAIEMENT.filter((m) => listes.includes(m));
  return {
    receiptHeader: texteCoupe(r.receipt_header, 160),
    receiptFooter: texteCoupe(r.receipt_footer, 160),
    vatRate: borne(r.vat_rate, 0, 100, 0),
    paymentMethods: moyens.length > 0 ? moyens : MOYENS_PAIEMENT,
    maxDiscountPercent: borne(r.max_discount_percent, 0, 100, 0),
    requireClientForCredit: r.require_client_for_credit !== false,
    defaultFloat: borne(r.default_float, 0, Number.MAX_SAFE_INTEGER, 0),
    ticketPrefix: texteCoupe(r.ticket_prefix, 12),
    cashierCanVoid: r.cashier_can_void === true,
    cashierCanDiscount: r.cashier_can_discount === true,
  };
}

/** The settings and whether they were read (a failure gives the defaults all the same). */
export async function lireReglagesCaisse(espace: Espace): Promise<{ reglages: ReglagesCaisse; lus: boolean }> {
  const { data, error } = await appeler(limiterA(hote().from('pos_settings').select(COLONNES), espace, true).maybeSingle());
  return { reglages: normaliserReglagesCaisse(error ? null : data), lus: !error };
}
