// Table service on the hosted service: the floor plan, a bill with its lines, every action on a bill,
// what is still to send to the kitchen and the settlement. Every step is one call; a failure
// rejects with the service's message.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import type { SallePlan, TablePlan } from '../../regles/salle/plan';
import { COURSES, type Course, type LigneAddition, type StatutBon } from '../../regles/salle/salle';
import type { StatutLigneAddition } from '../../regles/impression/tickets';
import type { MoyenPaiement } from '../../regles/vente/catalogue';
import type { VenteEnregistree } from '../../regles/vente/vente';
import { exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';
import { nombreSouple, objet, texteOuNull } from './nombres';
import { signaler } from './changements';

export interface AdditionPlan {
  id: string;
  code: string;
  tableId: string | null;
  userId: string | null;
  waiterName: string;
  openedAt: string | null;
  billRequestedAt: string | null;
  guestCount: number | null;
  customerName: string | null;
  total: number;
  paid: number;
  remaining: number;
  lineCount: number;
}

export interface PlanSalle {
  rooms: SallePlan[];
  tables: TablePlan[];
  orders: AdditionPlan[];
}

export type StatutAddition = 'ouverte' | 'reglee' | 'annulee' | 'fusionnee';
export const LIBELLES_STATUT_ADDITION: Readonly<Record<StatutAddition, string>> = {
  ouverte: 'Ouverte',
  reglee: 'Réglée',
  annulee: 'Annulée',
  fusionnee: 'Fusionnée',
};

export interface EnTeteAddition {
  id: string;
  code: string;
  status: StatutAddition;
  warehouseId: string | null;
  warehouseName: string | null;
  tableId: string | null;
  tableLabel: string | null;
  userId: string | null;
  waiterName: string;
  guestCount: number | null;
  customerName: string | null;
  clientId: string | null;
  billRequestedAt: string | null;
  openedAt: string | null;
  cancelReason: string | null;
  priceListId: string | null;
  priceListName: string | null;
}

export interface LigneCommande extends LigneAddition {
  productId: string | null;
  productName: string;
  lineLabel: string | null;
  unit: string;
  note: string | null;
  cancelReason: string | null;
  receiptNumber: string | null;
}

export interface DetailAddition {
  order: EnTeteAddition;
  lines: LigneCommande[];
}

export interface EtatEnvoi {
  zones: Array<{ id: string; name: string; code: string; isDefault: boolean }>;
  lines: Array<{ lineId: string; label: string; quantity: number; unit: string; note: string | null; inKitchen: boolean; zoneId: string | null; course: Course }>;
  tickets: Array<{ id: string; zoneId: string | null; sequence: number; course: Course; status: StatutBon; sentAt: string | null; readyAt: string | null; itemCount: number }>;
}

const texte = (v: unknown, defaut = ''): string => (typeof v === 'string' ? v : defaut);
const liste = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const entierOuNull = (v: unknown): number | null => (v === null || v === undefined ? null : nombreSouple(v, 0));
const STATUTS_ADDITION: readonly string[] = ['ouverte', 'reglee', 'annulee', 'fusionnee'];
const STATUTS_LIGNE: readonly string[] = ['saisie', 'envoyee', 'servie', 'annulee', 'offerte', 'perdue'];
const STATUTS_BON: readonly string[] = ['hold', 'sent', 'in_progress', 'ready', 'served', 'cancelled'];

export const lireCourse = (v: unknown): Course => ((COURSES as readonly unknown[]).includes(v) ? (v as Course) : 'plat');
export const lireStatutBon = (v: unknown): StatutBon => (STATUTS_BON.includes(v as string) ? (v as StatutBon) : 'cancelled');

export function lirePlan(x: unknown): PlanSalle {
  const d = objet(x);
  return {
    rooms: liste(d.rooms).map(objet).filter((r) => typeof r.id === 'string').map((r) => ({
      id: String(r.id), name: texte(r.name), position: nombreSouple(r.position, 0), isActive: r.is_active !== false,
    })),
    tables: liste(d.tables).map(objet).filter((t) => typeof t.id === 'string').map((t) => ({
      id: String(t.id), roomId: texteOuNull(t.room_id), label: texte(t.label), seats: entierOuNull(t.seats),
      positionX: nombreSouple(t.position_x, 0), positionY: nombreSouple(t.position_y, 0), isActive: t.is_active !== false,
    })),
    orders: liste(d.orders).map(objet).filter((o) => typeof o.id === 'string').map((o) => ({
      id: String(o.id), code: texte(o.code), tableId: texteOuNull(o.table_id), userId: texteOuNull(o.user_id),
      waiterName: texte(o.waiter_name) || 'Serveur', openedAt: texteOuNull(o.opened_at), billRequestedAt: texteOuNull(o.bill_requested_at),
      guestCount: entierOuNull(o.guest_count), customerName: texteOuNull(o.customer_name), total: nombreSouple(o.total),
      paid: nombreSouple(o.paid), remaining: nombreSouple(o.remaining), lineCount: nombreSouple(o.line_count),
    })),
  };
}

export function lireDetail(x: unknown): DetailAddition {
  const d = objet(x);
  const o = objet(d.order);
  return {
    order: {
      id: texte(o.id), code: texte(o.code),
      status: (STATUTS_ADDITION.includes(o.status as string) ? o.status : 'annulee') as StatutAddition,
      warehouseId: texteOuNull(o.warehouse_id), warehouseName: texteOuNull(o.warehouse_name), tableId: texteOuNull(o.table_id),
      tableLabel: texteOuNull(o.table_label), userId: texteOuNull(o.user_id), waiterName: texte(o.waiter_name) || 'Serveur',
      guestCount: entierOuNull(o.guest_count), customerName: texteOuNull(o.customer_name), clientId: texteOuNull(o.client_id),
      billRequestedAt: texteOuNull(o.bill_requested_at), openedAt: texteOuNull(o.opened_at), cancelReason: texteOuNull(o.cancel_reason),
      priceListId: texteOuNull(o.price_list_id), priceListName: texteOuNull(o.price_list_name),
    },
    lines: liste(d.lines).map(objet).filter((l) => typeof l.id === 'string').map((l) => ({
      id: String(l.id), productId: texteOuNull(l.product_id), productName: texte(l.product_name), lineLabel: texteOuNull(l.line_label),
      unit: texte(l.unit), quantity: nombreSouple(l.quantity), unitPrice: nombreSouple(l.unit_price), totalValue: nombreSouple(l.total_value),
      status: (STATUTS_LIGNE.includes(l.status as string) ? l.status : 'annulee') as StatutLigneAddition,
      note: texteOuNull(l.note), cancelReason: texteOuNull(l.cancel_reason), paidSaleId: texteOuNull(l.paid_sale_id),
      receiptNumber: texteOuNull(l.receipt_number),
    })),
  };
}

export function lireEtatEnvoi(x: unknown): EtatEnvoi {
  const d = objet(x);
  return {
    zones: liste(d.zones).map(objet).filter((z) => typeof z.id === 'string').map((z) => ({
      id: String(z.id), name: texte(z.name), code: texte(z.code), isDefault: z.is_default === true,
    })),
    lines: liste(d.lines).map(objet).filter((l) => typeof l.line_id === 'string').map((l) => ({
      lineId: String(l.line_id), label: texte(l.label), quantity: nombreSouple(l.quantity), unit: texte(l.unit), note: texteOuNull(l.note),
      inKitchen: l.in_kitchen === true, zoneId: texteOuNull(l.zone_id), course: lireCourse(l.course),
    })),
    tickets: liste(d.tickets).map(objet).filter((t) => typeof t.id === 'string').map((t) => ({
      id: String(t.id), zoneId: texteOuNull(t.zone_id), sequence: nombreSouple(t.sequence, 1), course: lireCourse(t.course),
      status: lireStatutBon(t.status), sentAt: texteOuNull(t.sent_at), readyAt: texteOuNull(t.ready_at), itemCount: nombreSouple(t.item_count),
    })),
  };
}

export async function lirePlanSalle(espace: Espace): Promise<PlanSalle> {
  return lirePlan(await exiger(hote().rpc('resto_floor_plan', argumentOrg(espace))));
}

/** Opens a bill (on a table, or without one); answers its id. */
export async function ouvrirAddition(espace: Espace, tableId: string | null, entrepot: string | null): Promise<string> {
  const args: Record<string, unknown> = { ...argumentOrg(espace) };
  if (tableId) args.p_table_id = tableId;
  if (espace.kind === 'org' && entrepot) args.p_warehouse_id = entrepot;
  const id = await exiger(hote().rpc('open_resto_order', args));
  if (typeof id !== 'string' || id === '') throw new Error("L'addition n'a pas été rendue par le serveur.");
  return id;
}

export async function lireAddition(id: string): Promise<DetailAddition> {
  return lireDetail(await exiger(hote().rpc('resto_order_detail', { p_order_id: id })));
}

export interface LigneACommander {
  productId: string;
  quantity: number;
  note?: string;
  optionIds?: readonly string[];
}

export async function ajouterLignes(id: string, lignes: readonly LigneACommander[]): Promise<void> {
  if (lignes.length === 0) throw new Error('Aucun article à ajouter.');
  const p_lines = lignes.map((l) => {
    const x: Record<string, unknown> = { product_id: l.productId, quantity: l.quantity };
    const note = l.note?.trim();
    if (note) x.note = note;
    if (l.optionIds && l.optionIds.length > 0) x.option_ids = [...l.optionIds];
    return x;
  });
  await exiger(hote().rpc('add_resto_order_lines', { p_order_id: id, p_lines }));
}

export async function changerTarifAddition(id: string, tarifId: string | null): Promise<void> {
  await exiger(hote().rpc('set_resto_order_price_list', { p_order_id: id, ...(tarifId ? { p_price_list_id: tarifId } : {}) }));
}

export async function demanderAddition(id: string, demandee: boolean): Promise<void> {
  await exiger(hote().rpc('set_resto_bill_requested', { p_order_id: id, p_requested: demandee }));
}

export async function transfererAddition(id: string, tableId: string | null, userId: string | null): Promise<void> {
  await exiger(hote().rpc('transfer_resto_order', { p_order_id: id, ...(tableId ? { p_table_id: tableId } : {}), ...(userId ? { p_user_id: userId } : {}) }));
}

export async function fusionnerAdditions(source: string, cible: string): Promise<void> {
  await exiger(hote().rpc('merge_resto_orders', { p_source_order_id: source, p_target_order_id: cible }));
}

const motif = (t: string) => (t.trim() ? { p_reason: t.trim() } : {});

export async function annulerAddition(id: string, raison: string): Promise<void> {
  await exiger(hote().rpc('annuler_addition', { p_order_id: id, ...motif(raison) }));
}

export type Geste = 'annuler' | 'offrir' | 'perdre';
const FONCTIONS_GESTE: Record<Geste, string> = {
  annuler: 'annuler_ligne_commande',
  offrir: 'offrir_ligne_commande',
  perdre: 'perdre_ligne_commande',
};

export async function retirerLigne(geste: Geste, ligneId: string, raison: string): Promise<void> {
  const args = geste === 'annuler' ? { p_line_id: ligneId, ...motif(raison) } : { p_line_id: ligneId, p_reason: raison.trim() };
  await exiger(hote().rpc(FONCTIONS_GESTE[geste], args));
}

export async function lireEnvoi(id: string): Promise<EtatEnvoi> {
  return lireEtatEnvoi(await exiger(hote().rpc('resto_envoi_etat', { p_order_id: id })));
}

/** Sends the lines with their course; answers the sending's number and how many tickets it made. */
export async function envoyerEnCuisine(id: string, lignes: ReadonlyArray<{ lineId: string; course: Course }>, retenues: readonly Course[]): Promise<{ sequence: number; bons: number }> {
  const d = objet(await exiger(hote().rpc('send_prep_tickets', {
    p_order_id: id, p_lines: lignes.map((l) => ({ line_id: l.lineId, course: l.course })), p_hold: [...retenues],
  })));
  return { sequence: nombreSouple(d.sequence, 1), bons: liste(d.tickets).length };
}

export async function reclamerService(id: string, course: Course): Promise<number> {
  return nombreSouple(await exiger(hote().rpc('call_next_course', { p_order_id: id, p_course: course })), 0);
}

export interface Reglement {
  lignes: ReadonlyArray<{ ligneId: string; quantite: number }> | null;
  moyen: MoyenPaiement;
  montantPaye: number;
  clientId: string | null;
  reference: string;
}

export interface ResultatReglement {
  saleId: string | null;
  receiptNumber: string;
  total: number;
  changeDue: number;
  rejoue: boolean;
  orderStatus: string;
  resteAPayer: number;
}

export async function reglerAddition(id: string, r: Reglement): Promise<ResultatReglement> {
  const args: Record<string, unknown> = {
    p_order_id: id, p_payment_method: r.moyen, p_amount_paid: r.montantPaye, p_discount: 0, p_client_reference: r.reference,
  };
  // A whole quantity goes without its count, so the service settles the line's stored total.
  if (r.lignes) args.p_lines = r.lignes.map((l) => ({ line_id: l.ligneId, quantity: l.quantite }));
  if (r.clientId) args.p_client_id = r.clientId;
  const d = objet(await exiger(hote().rpc('settle_resto_order', args)));
  signaler('reglementTable');
  return {
    saleId: texteOuNull(d.sale_id),
    receiptNumber: String(d.receipt_number ?? ''),
    total: nombreSouple(d.total),
    changeDue: nombreSouple(d.change_due),
    rejoue: d.rejoue === true,
    orderStatus: texte(d.order_status, 'ouverte'),
    resteAPayer: nombreSouple(d.reste_a_payer),
  };
}

const COLONNES_VENTE =
  'id, receipt_number, status, subtotal, discount, total, payment_method, amount_paid, change_due, customer_name, sold_at, note, void_reason, price_list_label, client:clients(name), items:pos_sale_items(product_name, line_label, unit, quantity, unit_price, total_value, packaging_label, packaging_content, packaging_count, packaging_unit_price)';

/** A recorded sale read back for its receipt. */
export async function lireVenteEnregistree(saleId: string): Promise<VenteEnregistree> {
  const v = objet(await exiger(hote().from('pos_sales').select(COLONNES_VENTE).eq('id', saleId).maybeSingle()));
  if (typeof v.id !== 'string') throw new Error('Vente introuvable.');
  const nombreOuNull = (x: unknown) => (x === null || x === undefined ? null : nombreSouple(x));
  return {
    id: v.id,
    receipt_number: texte(v.receipt_number),
    status: texte(v.status),
    subtotal: nombreSouple(v.subtotal),
    discount: nombreSouple(v.discount),
    total: nombreSouple(v.total),
    payment_method: texte(v.payment_method, 'cash') as MoyenPaiement,
    amount_paid: nombreSouple(v.amount_paid),
    change_due: nombreSouple(v.change_due),
    customer_name: texteOuNull(v.customer_name),
    sold_at: texte(v.sold_at),
    note: texteOuNull(v.note),
    price_list_label: texteOuNull(v.price_list_label),
    client: v.client ? { name: texteOuNull(objet(v.client).name) } : null,
    items: liste(v.items).map(objet).map((i) => ({
      product_name: texte(i.product_name), line_label: texteOuNull(i.line_label), unit: texte(i.unit),
      quantity: nombreSouple(i.quantity), unit_price: nombreSouple(i.unit_price), total_value: nombreSouple(i.total_value),
      packaging_label: texteOuNull(i.packaging_label), packaging_content: nombreOuNull(i.packaging_content),
      packaging_count: nombreOuNull(i.packaging_count), packaging_unit_price: nombreOuNull(i.packaging_unit_price),
    })),
  };
}

/** Waiter names (`org_member_names`); the personal space has only its user, "Moi". */
export async function lireMembres(espace: Espace, userId: string): Promise<Array<{ userId: string; nom: string }>> {
  if (espace.kind !== 'org') return [{ userId, nom: 'Moi' }];
  const lignes = await exiger(hote().rpc('org_member_names', argumentOrg(espace)));
  return liste(lignes).map(objet).filter((m) => typeof m.user_id === 'string').map((m) => ({ userId: String(m.user_id), nom: texte(m.full_name) || 'Membre' }));
}

/** The clients a bill may be settled for (id and name, 500 at most). */
export async function lireClientsSalle(espace: Espace): Promise<Array<{ id: string; name: string }>> {
  const lignes = await exiger(limiterA(hote().from('clients').select('id, name'), espace).order('name').limit(500));
  return liste(lignes).map(objet).filter((c) => typeof c.id === 'string').map((c) => ({ id: String(c.id), name: texte(c.name) }));
}
