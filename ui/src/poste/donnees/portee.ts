// How every read of workspace data is scoped to the current space, and how functions name it.

import type { Espace } from '../racine/espace';

/** The minimal filter builder the scoping needs; the client's builders satisfy it. */
interface Filtrable {
  eq(colonne: string, valeur: unknown): Filtrable;
  is(colonne: string, valeur: null): Filtrable;
}

/**
 * Filters a read of workspace data on the current space. Settings tables that exist both per
 * organisation and per user pass `reglages` so that an organisation's row is the one without a user.
 */
export function limiterA<T>(requete: T, espace: Espace, reglages = false): T {
  const r = requete as unknown as Filtrable;
  if (espace.kind === 'org') {
    const q = r.eq('organization_id', espace.organizationId);
    return (reglages ? q.is('user_id', null) : q) as unknown as T;
  }
  return r.eq('user_id', espace.userId).is('organization_id', null) as unknown as T;
}

/** The `p_org` argument of a function: present for an organisation, omitted for the personal space. */
export function argumentOrg(espace: Espace): { p_org?: string } {
  return espace.kind === 'org' ? { p_org: espace.organizationId } : {};
}

/** Key of a space in snapshot names and queue scopes ("personnel" for the personal space). */
export function cleInstantane(espace: Espace): string {
  return espace.kind === 'org' ? espace.organizationId : 'personnel';
}
