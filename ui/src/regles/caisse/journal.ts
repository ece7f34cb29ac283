// The journal of a cash session: the texts of a ticket's row, what its search looks through, and
// who may cancel a ticket there.

import { LIBELLES_MOYENS, type MoyenPaiement } from '../vente/catalogue';

export const LIMITE_JOURNAL = 200;

export interface TicketRecherche {
  receipt_number: string;
  status: string;
  total: number;
  payment_method: MoyenPaiement;
  customer_name: string | null;
  note: string | null;
  client: { name: string | null } | null;
  items: ReadonlyArray<{ product_name: string; line_label?: string | null }>;
}

export const libelleStatut = (statut: string): string => (statut === 'voided' ? 'Annulée' : 'Encaissée');

/** The client's name, else the name typed on the ticket, else null. */
export const nomDuTicket = (t: Pick<TicketRecherche, 'client' | 'customer_name'>): string | null => t.client?.name || t.customer_name || null;

/** The fields a search looks through: number (as printed, with the till's prefix: it holds the
 *  bare number too), names, method, status, total, note, articles. */
export function champsTicket(t: TicketRecherche, prefixe = ''): Array<string | number | null> {
  return [
    prefixe && !t.receipt_number.startsWith(prefixe) ? prefixe + t.receipt_number : t.receipt_number,
    t.client?.name ?? null,
    t.customer_name,
    LIBELLES_MOYENS[t.payment_method],
    libelleStatut(t.status),
    t.total,
    t.note,
    ...t.items.map((i) => i.product_name),
  ];
}

/** The row's middle text: the method, and " · " with the name when there is one. */
export function moyenEtNom(t: Pick<TicketRecherche, 'payment_method' | 'client' | 'customer_name'>): string {
  const nom = nomDuTicket(t);
  return nom ? `${LIBELLES_MOYENS[t.payment_method]} · ${nom}` : LIBELLES_MOYENS[t.payment_method];
}

/** The line under a full list; null when every ticket is shown. */
export function noteTroncature(total: number, recus: number): string | null {
  return total > LIMITE_JOURNAL && total > recus ? `Les 200 derniers tickets sur ${total}. Le journal complet est sur Quillmark web.` : null;
}

/** "Ticket annulé : motif" or "Ticket annulé.". */
export const texteAnnule = (motif: string | null): string => (motif?.trim() ? `Ticket annulé : ${motif.trim()}` : 'Ticket annulé.');
