// Row scoping (the row-level policies of the real service): which rows a signed-in user may see
// and write. Anonymous callers see nothing of the tables.
import type { Base, Ligne } from './base.ts';
import type { Table } from './schema.ts';

export interface Appelant {
  userId: string | null;
  /** Organisation id → role. */
  roles: Map<string, string>;
}

export function appelant(base: Base, userId: string | null): Appelant {
  return { userId, roles: base.roles(userId) };
}

export function visible(base: Base, t: Table, ligne: Ligne, qui: Appelant): boolean {
  const uid = qui.userId;
  if (!uid) return false;
  switch (t.portee) {
    case 'espace':
      return ligne.organization_id != null
        ? qui.roles.has(ligne.organization_id as string)
        : ligne.user_id === uid;
    case 'organisation':
      return qui.roles.has(ligne.id as string);
    case 'membres':
      return qui.roles.has(ligne.organization_id as string);
    case 'personnel':
      return ligne.user_id === uid;
    case 'profil':
      if (ligne.id === uid) return true;
      return base.lignes('organization_members').some(
        (m) => m.user_id === ligne.id && qui.roles.has(m.organization_id as string),
      );
  }
}

const RESPONSABLES = ['owner', 'admin', 'manager'];
const GESTION_STOCK = ['owner', 'admin', 'manager', 'stock_manager'];

/** An organisation's rows written by hand, per role: the catalogue, settings, clients, the room and
 *  backups for managers, stock for those who manage it. */
const ECRITURE: Record<string, readonly string[]> = {
  ...Object.fromEntries(['workspace_settings', 'pos_settings', 'menu_price_lists', 'menu_prices', 'warehouses', 'categories', 'products',
    'product_packagings', 'menu_option_groups', 'menu_options', 'inventory_settings', 'notification_settings', 'clients', 'suppliers',
    'resto_rooms', 'resto_tables', 'resto_prep_zones', 'backups', 'backup_settings'].map((t) => [t, RESPONSABLES])),
  ...Object.fromEntries(['stocks', 'stock_movements', 'lots', 'supplies', 'stock_counts', 'stock_count_lines', 'purchase_orders',
    'purchase_order_lines'].map((t) => [t, GESTION_STOCK])),
};

/** Money is written by the functions alone, which check the role themselves. */
const ARGENT = new Set(['cash_register_sessions', 'pos_sales', 'pos_sale_items', 'client_payments']);

/** Writes through the tables: the row must stay visible, and shared tables are written by functions only. */
export function modifiable(base: Base, t: Table, ligne: Ligne, qui: Appelant): boolean {
  if (ARGENT.has(t.nom)) return false;
  // A home layout is its own user's, in a workspace they belong to.
  if (t.nom === 'poste_accueil_dispositions') return ligne.user_id === qui.userId && visible(base, t, ligne, qui);
  const roles = ECRITURE[t.nom];
  if (roles && ligne.organization_id != null) return roles.includes(qui.roles.get(ligne.organization_id as string) ?? '');
  // Inviting someone into an organisation is its owner's or admin's decision, never a member's.
  if (t.nom === 'organization_invitations') {
    const role = ligne.organization_id != null ? qui.roles.get(ligne.organization_id as string) : undefined;
    return role === 'owner' || role === 'admin';
  }
  switch (t.portee) {
    case 'profil':
      return ligne.id === qui.userId;
    case 'organisation': {
      const role = qui.roles.get(ligne.id as string);
      return role === 'owner' || role === 'admin';
    }
    case 'membres':
      return false;
    default:
      return visible(base, t, ligne, qui);
  }
}
