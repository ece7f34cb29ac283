// Recording a counter sale (`record_pos_sale_offline`, idempotent on the sale's reference) with
// its 15-second limit and the classification of a failure, and cancelling one (`void_pos_sale`).

import { hote } from '../hote/client';
import { classerEchecAppel, type Issue } from '../../regles/synchro/synchro';
import type { VenteEnFile } from '../../regles/vente/vente';
import { appeler, exiger } from './joignable';
import { nombreSouple, objet } from './nombres';
import { signaler } from './changements';

export const DELAI_VENTE_MS = 15_000;

export type ResultatEnregistrement =
  | { ok: true; saleId: string; receiptNumber: string; total: number | null; changeDue: number | null; rejoue: boolean }
  | { ok: false; issue: Issue; message: string };

const net = (t: string | null | undefined): string => (t ?? '').trim();

/** The call's arguments, built from the queued record. */
export function argumentsVente(v: VenteEnFile): Record<string, unknown> {
  const args: Record<string, unknown> = { p_client_reference: v.reference };
  const date = new Date(v.creeLe);
  if (!Number.isNaN(date.getTime())) args.p_sold_at = date.toISOString();
  if (v.organizationId) args.p_org = v.organizationId;
  args.p_lines = v.lignes.map((l) => {
    const ligne: Record<string, unknown> = { product_id: l.productId, quantity: l.quantity, unit_price: l.unitPrice };
    if (l.packagingId) ligne.packaging_id = l.packagingId;
    if (l.optionIds && l.optionIds.length > 0) ligne.option_ids = l.optionIds;
    if (net(l.note) !== '') ligne.note = net(l.note);
    return ligne;
  });
  args.p_payment_method = v.paymentMethod;
  args.p_amount_paid = v.paymentMethod === 'cash' ? v.amountPaid : 0;
  args.p_discount = v.discount ?? 0;
  if (v.clientId) args.p_client_id = v.clientId;
  if (net(v.customerName) !== '') args.p_customer_name = net(v.customerName);
  if (net(v.note) !== '') args.p_note = net(v.note);
  if (v.priceListId) args.p_context = { price_list_id: v.priceListId };
  return args;
}

/** Records the sale; a failure says whether it was the network or a refusal. */
export async function enregistrerVente(v: VenteEnFile, delaiMs = DELAI_VENTE_MS): Promise<ResultatEnregistrement> {
  const controle = new AbortController();
  let abandonne = false;
  const minuteur = setTimeout(() => {
    abandonne = true;
    controle.abort();
  }, delaiMs);
  try {
    const r = await appeler(hote().rpc('record_pos_sale_offline', argumentsVente(v)).abortSignal(controle.signal));
    if (r.error) {
      if (r.exception && !abandonne) return { ok: false, ...classerEchecAppel({ exception: new Error(r.error.message) }) };
      return {
        ok: false,
        ...classerEchecAppel({ erreur: { abandonne, status: r.status ?? r.error.status ?? null, code: r.error.code ?? null, message: r.error.message } }),
      };
    }
    const d = objet(r.data);
    signaler('vente');
    return {
      ok: true,
      saleId: String(d.sale_id ?? ''),
      receiptNumber: String(d.receipt_number ?? ''),
      total: d.total === undefined || d.total === null ? null : nombreSouple(d.total, 0),
      changeDue: d.change_due === undefined || d.change_due === null ? null : nombreSouple(d.change_due, 0),
      rejoue: d.rejoue === true,
    };
  } finally {
    clearTimeout(minuteur);
  }
}

export async function annulerVente(saleId: string, motif: string): Promise<void> {
  const args: Record<string, unknown> = { p_sale_id: saleId };
  if (motif.trim() !== '') args.p_reason = motif.trim();
  await exiger(hote().rpc('void_pos_sale', args));
  signaler('annulation');
}
