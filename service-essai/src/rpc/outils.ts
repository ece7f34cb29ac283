// What the functions share: the caller's workspace, reading arguments, amounts, stock moves.
import { randomUUID } from 'node:crypto';
import type { Base, Ligne } from '../base.ts';
import { ErreurService, refus } from '../erreurs.ts';
import type { Appelant } from '../portee.ts';
import type { Pannes } from '../pannes.ts';
import { convertir, type TypeColonne } from '../schema.ts';
import { arrondir2 } from '../../../ui/src/regles/commun/montants.ts';
import { effetStock } from '../../../ui/src/regles/vente/effet-stock.ts';

export interface Poste { id: string; version: string; nom: string | null; organizationId: string | null; userId: string; vuLe: string }

export interface ContexteRpc {
  base: Base;
  qui: Appelant;
  pannes: Pannes;
  postes: Map<string, Poste>;
}

export type Args = Record<string, unknown>;

/** An argument's type; a trailing "?" marks one with a default, which the call may leave out. */
export type Parametre = TypeColonne | `${TypeColonne}?`;

export interface Fonction {
  /** Named, typed arguments (a call with another name does not match, as in PostgREST). */
  parametres: Record<string, Parametre>;
  /** Callable without a signed-in user. */
  anonyme?: boolean;
  executer(ctx: ContexteRpc, args: Args): unknown;
}

/** The workspace a call works on: an organisation the caller belongs to, or their personal space. */
export interface Espace { org: string | null; userId: string; role: string | null }

export function utilisateur(ctx: ContexteRpc): string {
  if (!ctx.qui.userId) throw new ErreurService('42501', 'permission denied for function', 401);
  return ctx.qui.userId;
}

export function espace(ctx: ContexteRpc, org: unknown): Espace {
  const userId = utilisateur(ctx);
  if (org === undefined || org === null) return { org: null, userId, role: null };
  const id = org as string;
  const role = ctx.qui.roles.get(id);
  if (!role) throw new ErreurService('42501', "Vous n'êtes pas membre de cet espace.", 403);
  return { org: id, userId, role };
}

export const dansEspace = (e: Espace) => (l: Ligne) =>
  e.org ? l.organization_id === e.org : l.organization_id == null && l.user_id === e.userId;

/** The columns that place a new row in the workspace. */
export const colonnesEspace = (e: Espace) => ({ organization_id: e.org, user_id: e.userId });

export function exigerRole(e: Espace, roles: string[], message: string) {
  if (e.org && !roles.includes(e.role ?? '')) throw new ErreurService('42501', message, 403);
}

/** A text argument, trimmed ('' for null). */
export const texte = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

export function texteFacultatif(v: unknown): string | null {
  return typeof v === 'string' && v.trim() !== '' ? v.trim() : null;
}

/** A number inside a json argument, read as the function's cast to numeric reads it. */
export const nombre = (v: unknown): number => (v == null ? NaN : convertir('numeric', v) as number);

/** A uuid inside a json argument (null stays null). */
export const uuid = (v: unknown): string | null => convertir('uuid', v) as string | null;

/** Money to the cent, by the till's own rule (exact at the cent: 12.5 × 1.15 → 14.38). */
export const arrondi = arrondir2;

/** What a sold line takes out of stock, per product, by the till's own rule: `options` are the
 *  chosen `menu_options` rows; only products that track stock are kept. */
export function effetOptions(base: Base, produit: Ligne, quantite: number, options: readonly Ligne[]): Map<string, number> {
  const effet = effetStock(produit.id as string, quantite, options.map((o) => ({
    stockEffect: String(base.trouver('menu_option_groups', (g) => g.id === o.group_id)?.stock_effect ?? 'add'),
    quantityFactor: Number(o.quantity_factor ?? 1),
    linkedProductId: (o.linked_product_id as string | null) ?? null,
  })));
  for (const id of [...effet.keys()]) {
    const p = id === produit.id ? produit : base.trouver('products', (x) => x.id === id);
    if (!p?.tracks_stock) effet.delete(id);
  }
  return effet;
}

/** The warehouse an organisation sells from by default; none for the personal space. */
export function entrepotParDefaut(base: Base, e: Espace): string | null {
  if (!e.org) return null;
  const reglage = base.trouver('inventory_settings', (l) => l.organization_id === e.org && l.user_id == null);
  const actifs = base.filtrer('warehouses', (l) => l.organization_id === e.org && l.is_active === true);
  const choisi = actifs.find((w) => w.id === reglage?.default_warehouse_id) ?? actifs.find((w) => w.is_default) ?? actifs[0];
  return (choisi?.id as string) ?? null;
}

export function ligneStock(base: Base, e: Espace, produit: string, entrepot: string | null): Ligne {
  return base.trouver('stocks', (l) => dansEspace(e)(l) && l.product_id === produit && (l.warehouse_id ?? null) === entrepot)
    ?? base.inserer('stocks', { ...colonnesEspace(e), user_id: e.org ? null : e.userId, product_id: produit, warehouse_id: entrepot, current_quantity: 0 });
}

/** Moves stock by `quantite` (negative = out) and keeps the movement for reversal. */
export function mouvementStock(base: Base, e: Espace, produit: string, entrepot: string | null, quantite: number, genre: string, reference: string | null, note: string | null = null) {
  const stock = ligneStock(base, e, produit, entrepot);
  // Quantities go to the thousandth (kg, litres), as the stock windows show them.
  base.modifier('stocks', stock, { current_quantity: Math.round((Number(stock.current_quantity) + quantite) * 1000) / 1000 + 0, updated_at: base.horloge.iso() });
  base.inserer('stock_movements', {
    id: randomUUID(), ...colonnesEspace(e), product_id: produit, warehouse_id: entrepot, quantity: quantite,
    kind: genre, reference_id: reference, note, created_by: e.userId,
  });
}

export function introuvable(message: string): never {
  throw refus(message);
}

/** The `menu_options` rows a bill line was ordered with (its `options` keep their ids). */
export function optionsDeLigne(base: Base, ligne: Ligne): Ligne[] {
  const ids = (Array.isArray(ligne.options) ? ligne.options : []).map((o) => (o as Args).option_id);
  return ids.flatMap((id) => base.filtrer('menu_options', (m) => m.id === id));
}

/** Full name of a user, or null. */
export function nomComplet(base: Base, userId: unknown): string | null {
  const p = base.trouver('profiles', (l) => l.id === userId);
  return (p?.full_name as string) || null;
}

/** The date (YYYY-MM-DD) of an instant in a time zone; from the parts, as locale patterns vary with ICU. */
export function dateLocale(instant: string, fuseau: string): string {
  try {
    const parties = new Intl.DateTimeFormat('en-GB', { timeZone: fuseau, year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(new Date(instant));
    const valeur = (type: string) => parties.find((p) => p.type === type)?.value ?? '';
    return `${valeur('year')}-${valeur('month')}-${valeur('day')}`;
  } catch {
    return instant.slice(0, 10);
  }
}

export function fuseauEspace(base: Base, e: Espace): string {
  const r = base.trouver('workspace_settings', (l) => dansEspace(e)(l) && (!e.org || l.user_id == null));
  return typeof r?.timezone === 'string' ? r.timezone : 'Africa/Libreville';
}
