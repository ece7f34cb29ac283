// The sale record built at checkout (`VenteEnFile`), its provisional number, and the ticket data
// of a finished sale, from the counter or from a sale recorded on the service. The reference and
// the time are drawn by the caller, so the record is the same for the same inputs.

import type { MoyenPaiement, ReglagesCaisse } from './catalogue';
import { arrondir2 } from '../commun/montants';
import type { LignePanier } from './panier';
import { monnaie, type Totaux } from './totaux';
import type { DonneesTicket, LigneTicket } from '../impression/tickets';

export interface LigneVente {
  productId: string;
  productName: string;
  unit: string;
  quantity: number;
  unitPrice: number;
  packagingId?: string;
  packagingLabel?: string;
  packagingContent?: number;
  optionIds?: string[];
  lineLabel?: string;
  note?: string;
}

export type StatutVente = 'en_attente' | 'refusee';

export interface VenteEnFile {
  reference: string;
  creeLe: string;
  numeroProvisoire: string;
  organizationId: string | null;
  lignes: LigneVente[];
  paymentMethod: MoyenPaiement;
  amountPaid: number;
  discount: number;
  clientId: string | null;
  customerName: string | null;
  note: string | null;
  subtotal: number;
  total: number;
  priceListId?: string;
  statut: StatutVente;
  tentatives: number;
  motif: string | null;
}

/** "PROVISOIRE-" and the last 6 letters or digits of the reference in upper case ("000000" without any). */
export function numeroProvisoire(reference: string): string {
  const alnum = reference.replace(/[^A-Za-z0-9]/g, '');
  return `PROVISOIRE-${alnum === '' ? '000000' : alnum.slice(-6).toUpperCase()}`;
}

function ligneVente(l: LignePanier): LigneVente {
  const v: LigneVente = {
    productId: l.productId,
    productName: l.productName,
    unit: l.unit,
    quantity: l.quantity,
    unitPrice: l.unitPrice,
  };
  if (l.packagingId) {
    v.packagingId = l.packagingId;
    if (l.packagingLabel !== undefined) v.packagingLabel = l.packagingLabel;
    if (l.packagingContent !== undefined) v.packagingContent = l.packagingContent;
  }
  if (l.optionIds && l.optionIds.length > 0) v.optionIds = [...l.optionIds];
  if (l.lineLabel) v.lineLabel = l.lineLabel;
  if (l.note) v.note = l.note;
  return v;
}

export interface Encaissement {
  reference: string;
  /** Time of the checkout. */
  maintenant: Date;
  organizationId: string | null;
  lignes: readonly LignePanier[];
  moyen: MoyenPaiement;
  recu: number;
  totaux: Totaux;
  clientId: string | null;
  nomLibre: string;
  note: string;
  priceListId: string | null;
}

const videEnNull = (t: string): string | null => (t.trim() === '' ? null : t.trim());

/** The sale record, fields in their stored order. */
export function construireVenteEnFile(e: Encaissement): VenteEnFile {
  const vente: VenteEnFile = {
    reference: e.reference,
    creeLe: e.maintenant.toISOString(),
    numeroProvisoire: numeroProvisoire(e.reference),
    organizationId: e.organizationId,
    lignes: e.lignes.map(ligneVente),
    paymentMethod: e.moyen,
    amountPaid: e.moyen === 'cash' ? e.recu : 0,
    discount: e.totaux.remise,
    clientId: e.clientId,
    customerName: e.clientId ? null : videEnNull(e.nomLibre),
    note: videEnNull(e.note),
    subtotal: e.totaux.sousTotal,
    total: e.totaux.total,
    statut: 'en_attente',
    tentatives: 0,
    motif: null,
  };
  if (e.priceListId) {
    // Keeps the documented field order: priceListId sits between total and statut.
    const { statut, tentatives, motif, ...debut } = vente;
    return { ...debut, priceListId: e.priceListId, statut, tentatives, motif };
  }
  return vente;
}

/** Line label of a finished sale's line: the label or the name, then " — " and the note. */
function libelleTicket(l: LigneVente): string {
  const base = l.lineLabel || l.productName;
  return l.note ? `${base} — ${l.note}` : base;
}

export interface FinVente {
  commerce: string;
  reglages: ReglagesCaisse;
  vente: VenteEnFile;
  /** Definitive or provisional number. */
  numero: string;
  /** The service's total and change when it returned them. */
  totalService?: number | null;
  monnaieService?: number | null;
  nomClient: string | null;
  nomTarif: string | null;
}

/** Ticket data of a sale just cashed at the counter. */
export function donneesTicketVente(f: FinVente): DonneesTicket {
  const v = f.vente;
  const total = f.totalService ?? v.total;
  const lignes: LigneTicket[] = v.lignes.map((l) => ({
    productName: l.productName,
    lineLabel: libelleTicket(l),
    unit: l.unit,
    quantity: l.quantity,
    unitPrice: l.unitPrice,
    lineTotal: arrondir2(l.quantity * l.unitPrice),
    packagingLabel: l.packagingLabel ?? null,
    packagingContent: l.packagingContent ?? null,
  }));
  const montantPaye = v.paymentMethod === 'cash' ? v.amountPaid : v.paymentMethod === 'credit' ? 0 : total;
  const rendu = f.monnaieService ?? (v.paymentMethod === 'cash' ? monnaie(v.amountPaid, total) : 0);
  return {
    commerce: f.commerce,
    reglages: f.reglages,
    numero: f.numero,
    venduLe: v.creeLe,
    lignes,
    sousTotal: v.subtotal,
    remise: v.discount,
    total,
    moyen: v.paymentMethod,
    montantPaye,
    monnaie: rendu,
    client: f.nomClient ?? v.customerName,
    note: v.note,
    tarif: f.nomTarif,
  };
}

/** A sale as read from `pos_sales` (the columns the till selects). */
export interface VenteEnregistree {
  id: string;
  receipt_number: string;
  status: string;
  subtotal: number;
  discount: number;
  total: number;
  payment_method: MoyenPaiement;
  amount_paid: number;
  change_due: number;
  customer_name: string | null;
  sold_at: string;
  note: string | null;
  price_list_label: string | null;
  client: { name: string | null } | null;
  items: ReadonlyArray<{
    product_name: string;
    line_label: string | null;
    unit: string;
    quantity: number;
    unit_price: number;
    total_value: number;
    packaging_label: string | null;
    packaging_content: number | null;
    packaging_count: number | null;
    packaging_unit_price: number | null;
  }>;
}

/** Ticket data of a recorded sale (table settlement, journal, reprints). */
export function donneesTicketEnregistre(
  s: VenteEnregistree,
  commerce: string,
  reglages: ReglagesCaisse,
): DonneesTicket {
  return {
    commerce,
    reglages,
    numero: s.receipt_number,
    venduLe: s.sold_at,
    lignes: s.items.map((i) => ({
      productName: i.product_name,
      lineLabel: i.line_label,
      unit: i.unit,
      quantity: i.packaging_count ?? i.quantity,
      unitPrice: i.packaging_unit_price ?? i.unit_price,
      lineTotal: i.total_value,
      packagingLabel: i.packaging_label,
      packagingContent: i.packaging_content,
    })),
    sousTotal: s.subtotal,
    remise: s.discount,
    total: s.total,
    moyen: s.payment_method,
    montantPaye: s.amount_paid,
    monnaie: s.change_due,
    client: s.client?.name || s.customer_name || null,
    note: s.note,
    tarif: s.price_list_label,
  };
}

/**
 * "Annuler ce ticket" after a sale at the counter: only for a sale recorded online, in an
 * organisation, for a cashier whose till allows cashiers to cancel.
 */
export function annulationAuComptoir(
  venteId: string | null,
  espace: { kind: 'org'; role: string } | { kind: 'personal' },
  reglages: Pick<ReglagesCaisse, 'cashierCanVoid'>,
): boolean {
  return venteId !== null && espace.kind === 'org' && espace.role === 'cashier' && reglages.cashierCanVoid;
}

/** "Annuler ce ticket" in the journal: a completed sale, for every role but cashier, and cashiers when allowed. */
export function annulationAuJournal(
  statut: string,
  role: string | null,
  reglages: Pick<ReglagesCaisse, 'cashierCanVoid'>,
): boolean {
  return statut === 'completed' && (role !== 'cashier' || reglages.cashierCanVoid);
}
