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

/** Writes through the tables: the row must stay visible, and shared tables are written by functions only. */
export function modifiable(base: Base, t: Table, ligne: Ligne, qui: Appelant): boolean {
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
