// What the stock functions share: the rights they need, the product and warehouse of a call
// checked against the caller's workspace, and the quantity a warehouse holds.
import type { Base, Ligne } from '../base.ts';
import { ErreurService, refus } from '../erreurs.ts';
import { dansEspace, entrepotParDefaut, exigerRole, ligneStock, type Espace } from './outils.ts';

/** Roles that may move stock by hand and receive goods. */
export const GESTION_STOCK = ['owner', 'admin', 'manager', 'stock_manager'];

export function exigerGestionStock(e: Espace, message = 'Votre rôle ne permet pas de modifier le stock.') {
  exigerRole(e, GESTION_STOCK, message);
}

/** A stock-tracked product of the workspace. */
export function produitSuivi(b: Base, e: Espace, id: unknown): Ligne {
  const p = b.trouver('products', (l) => dansEspace(e)(l) && l.id === id);
  if (!p) throw refus('Article introuvable dans cet espace.');
  if (p.tracks_stock === false) throw refus("Cet article n'a pas de stock suivi.");
  return p;
}

/**
 * The warehouse a call works on: for an organisation the one given (active, of the organisation),
 * required when `requis`, else its default; none for the personal space.
 */
export function entrepotAppel(b: Base, e: Espace, donne: unknown, requis: string | null): string | null {
  if (!e.org) return null;
  if (donne == null) {
    if (requis) throw refus(requis);
    return entrepotParDefaut(b, e);
  }
  const w = b.trouver('warehouses', (l) => l.organization_id === e.org && l.id === donne && l.is_active === true);
  if (!w) throw refus('Entrepôt introuvable dans cette organisation.');
  return w.id as string;
}

export const quantiteEn = (b: Base, e: Espace, produit: string, entrepot: string | null): number =>
  Number(ligneStock(b, e, produit, entrepot).current_quantity);

/** The workspace of a row, for functions that take only a row's id (counts, orders). */
export function espaceDeLigne(ligne: Ligne, userId: string, roles: Map<string, string>): Espace {
  const org = (ligne.organization_id as string | null) ?? null;
  if (org) {
    const role = roles.get(org);
    if (!role) throw new ErreurService('42501', "Vous n'êtes pas membre de cet espace.", 403);
    return { org, userId, role };
  }
  if (ligne.user_id !== userId) throw new ErreurService('42501', "Vous n'êtes pas membre de cet espace.", 403);
  return { org: null, userId, role: null };
}

/** Exact at the thousandth: quantities may be fractional (kg, litres). */
export const millieme = (n: number) => Math.round(n * 1000) / 1000 + 0;
