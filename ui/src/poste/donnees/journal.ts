// The recorded sales of a cash session (`pos_sales` with their lines): the journal's page of the
// 200 newest with the total count, and one sale by id for a reprint.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { MOYENS_PAIEMENT, type MoyenPaiement } from '../../regles/vente/catalogue';
import type { VenteEnregistree } from '../../regles/vente/vente';
import { LIMITE_JOURNAL } from '../../regles/caisse/journal';
import { exiger, appeler } from './joignable';
import { limiterA } from './portee';
import { nombreSouple, objet, texteOuNull } from './nombres';


const COLONNES =
  'id, receipt_number, status, subtotal, discount, total, payment_method, amount_paid, change_due, customer_name, sold_at, note, void_reason, price_list_label, client:clients(name), ' +
  'items:pos_sale_items(product_name, line_label, unit, quantity, unit_price, total_value, packaging_label, packaging_content, packaging_count, packaging_unit_price)';

export interface TicketJournal extends VenteEnregistree {
  void_reason: string | null;
}

const nombreOuNull = (v: unknown) => (v === null || v === undefined ? null : nombreSouple(v, 0));

/** A row as the journal reads it; null without an id. */
export function lireTicket(x: unknown): TicketJournal | null {
  const r = objet(x);
  if (typeof r.id !== 'string' || r.id === '') return null;
  const client = objet(r.client);
  const moyen = MOYENS_PAIEMENT.includes(r.payment_method as MoyenPaiement) ? (r.payment_method as MoyenPaiement) : 'cash';
  return {
    id: r.id,
    receipt_number: String(r.receipt_number ?? ''),
    status: r.status === 'voided' ? 'voided' : 'completed',
    subtotal: nombreSouple(r.subtotal, 0),
    discount: nombreSouple(r.discount, 0),
    total: nombreSouple(r.total, 0),
    payment_method: moyen,
    amount_paid: nombreSouple(r.amount_paid, 0),
    change_due: nombreSouple(r.change_due, 0),
    customer_name: texteOuNull(r.customer_name),
    sold_at: typeof r.sold_at === 'string' ? r.sold_at : '',
    note: texteOuNull(r.note),
    void_reason: texteOuNull(r.void_reason),
    price_list_label: texteOuNull(r.price_list_label),
    client: r.client ? { name: texteOuNull(client.name) } : null,
    items: (Array.isArray(r.items) ? r.items : []).map((i) => {
      const l = objet(i);
      return {
        product_name: String(l.product_name ?? ''),
        line_label: texteOuNull(l.line_label),
        unit: String(l.unit ?? ''),
        quantity: nombreSouple(l.quantity, 0),
        unit_price: nombreSouple(l.unit_price, 0),
        total_value: nombreSouple(l.total_value, 0),
        packaging_label: texteOuNull(l.packaging_label),
        packaging_content: nombreOuNull(l.packaging_content),
        packaging_count: nombreOuNull(l.packaging_count),
        packaging_unit_price: nombreOuNull(l.packaging_unit_price),
      };
    }),
  };
}

/** The session's newest tickets (200 at most) and how many it holds; rejects with the service's message. */
export async function lireTicketsSession(espace: Espace, sessionId: string): Promise<{ tickets: TicketJournal[]; total: number }> {
  const { data, error, count } = (await appeler(
    limiterA(hote().from('pos_sales').select(COLONNES, { count: 'exact' }), espace)
      .eq('session_id', sessionId)
      .order('sold_at', { ascending: false })
      .limit(LIMITE_JOURNAL),
  )) as { data: unknown; error: { message: string } | null; count?: number | null };
  if (error) throw new Error(error.message);
  const tickets = (Array.isArray(data) ? data : []).map(lireTicket).filter((t): t is TicketJournal => t !== null);
  return { tickets, total: typeof count === 'number' ? count : tickets.length };
}

/** One recorded sale; "Vente introuvable." when it is not there. */
export async function lireTicketParId(espace: Espace, id: string): Promise<TicketJournal> {
  const ligne = await exiger(limiterA(hote().from('pos_sales').select(COLONNES), espace).eq('id', id).maybeSingle());
  const t = lireTicket(ligne);
  if (!t) throw new Error('Vente introuvable.');
  return t;
}
