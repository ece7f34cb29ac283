// What the table-service functions share: the bill of a call checked against the caller's
// workspace and rights, the zone and course of a product, prices under a bill's list, the bill's
// lines and tickets as the till reads them.
import type { Base, Ligne } from '../base.ts';
import { ErreurService, refus } from '../erreurs.ts';
import { arrondi, dansEspace, exigerRole, nomComplet, type ContexteRpc, type Espace } from './outils.ts';
import { espaceDeLigne } from './outils_stock.ts';

/** Roles that take orders and settle them. */
export const VENDEURS = ['owner', 'admin', 'manager', 'sales', 'cashier'];
export const RESPONSABLES = ['owner', 'admin', 'manager'];
export const COURSES = ['entree', 'plat', 'dessert', 'boisson'];
/** Lines that count on the bill. */
export const COMPTEES = new Set(['saisie', 'envoyee', 'servie']);

export function exigerVente(e: Espace) {
  exigerRole(e, VENDEURS, 'Votre rôle ne permet pas de prendre de commande.');
}

/** The bill `id` and its workspace; the caller must belong to it. */
export function addition(ctx: ContexteRpc, id: unknown): { commande: Ligne; e: Espace } {
  if (!ctx.qui.userId) throw new ErreurService('42501', 'permission denied for function', 401);
  const commande = ctx.base.trouver('resto_orders', (o) => o.id === id);
  if (!commande) throw refus('Addition introuvable.');
  return { commande, e: espaceDeLigne(commande, ctx.qui.userId, ctx.qui.roles) };
}

export function exigerOuverte(commande: Ligne) {
  if (commande.status !== 'ouverte') throw refus('Cette addition est close.');
}

/** A line of an open bill the caller may change. */
export function ligneDeCommande(ctx: ContexteRpc, id: unknown): { ligne: Ligne; commande: Ligne; e: Espace } {
  if (!ctx.qui.userId) throw new ErreurService('42501', 'permission denied for function', 401);
  const ligne = ctx.base.trouver('resto_order_lines', (l) => l.id === id);
  if (!ligne) throw refus('Ligne introuvable.');
  const { commande, e } = addition(ctx, ligne.order_id);
  exigerVente(e);
  exigerOuverte(commande);
  return { ligne, commande, e };
}

export const zonesActives = (b: Base, e: Espace) =>
  b.filtrer('resto_prep_zones', (z) => dansEspace(e)(z) && z.is_active === true)
    .sort((x, y) => Number(x.sort_order) - Number(y.sort_order) || String(x.name).localeCompare(String(y.name), 'fr'));

/** Where a product is prepared: its category's zone, else the workspace's default zone, else none. */
export function routeProduit(b: Base, e: Espace, produit: Ligne): { zone: string | null; course: string } {
  const categorie = produit.category_id ? b.trouver('categories', (c) => c.id === produit.category_id) : undefined;
  const actives = zonesActives(b, e);
  const zone = actives.find((z) => z.id === categorie?.prep_zone_id) ?? actives.find((z) => z.is_default === true);
  const course = COURSES.includes(String(categorie?.course)) ? String(categorie!.course) : 'plat';
  return { zone: (zone?.id as string) ?? null, course };
}

/** A product's price under a price list: the list's own price, else the card price moved by its percentage. */
export function prixSousListe(b: Base, produit: Ligne, liste: Ligne | null, deltaMultipliant: number): number {
  const propre = liste ? b.trouver('menu_prices', (m) => m.product_id === produit.id && m.price_list_id === liste.id) : undefined;
  if (propre) return arrondi(Number(propre.price) + deltaMultipliant);
  return arrondi((Number(produit.unit_price) + deltaMultipliant) * (1 + Number(liste?.percent_delta ?? 0) / 100));
}

/** Lines in kitchen: those a preparation ticket (not cancelled) carries. */
export function lignesEnCuisine(b: Base, commande: Ligne): Set<string> {
  const bons = new Set(b.filtrer('resto_prep_tickets', (t) => t.order_id === commande.id && t.status !== 'cancelled').map((t) => t.id));
  return new Set(b.filtrer('resto_prep_ticket_items', (i) => bons.has(i.ticket_id)).map((i) => i.line_id as string));
}

export function numeroTicket(b: Base, saleId: unknown): string | null {
  if (!saleId) return null;
  return (b.trouver('pos_sales', (v) => v.id === saleId)?.receipt_number as string) ?? null;
}

export const nomServeur = (b: Base, userId: unknown) => nomComplet(b, userId) ?? 'Serveur';

/** Totals of a bill from its lines. */
export function totauxCommande(b: Base, commande: Ligne) {
  const lignes = b.filtrer('resto_order_lines', (l) => l.order_id === commande.id);
  const comptees = lignes.filter((l) => COMPTEES.has(String(l.status)));
  const somme = (ls: Ligne[]) => arrondi(ls.reduce((s, l) => s + Number(l.total_value), 0));
  return {
    total: somme(comptees),
    paid: somme(lignes.filter((l) => l.paid_sale_id)),
    remaining: somme(comptees.filter((l) => !l.paid_sale_id)),
    line_count: comptees.length,
  };
}

/** Lines still to be settled (sent or served, not paid). */
export const payables = (b: Base, commande: Ligne) =>
  b.filtrer('resto_order_lines', (l) => l.order_id === commande.id && !l.paid_sale_id && (l.status === 'envoyee' || l.status === 'servie'));

/** The next bill code of a workspace: "A-0001", "A-0002"… */
export function codeSuivant(b: Base, e: Espace): string {
  const n = b.filtrer('resto_orders', (o) => dansEspace(e)(o)).length + 1;
  return `A-${String(n).padStart(4, '0')}`;
}

/** Closes a bill once nothing remains to settle and nothing waits to be sent. */
export function fermerSiReglee(b: Base, commande: Ligne) {
  const lignes = b.filtrer('resto_order_lines', (l) => l.order_id === commande.id && COMPTEES.has(String(l.status)));
  if (lignes.length > 0 && lignes.every((l) => l.paid_sale_id)) {
    b.modifier('resto_orders', commande, { status: 'reglee', closed_at: b.horloge.iso() });
  }
}
