// The first opening's calls: the organisation, the business description, the first articles, the
// preparation zones, the team invitations, and the counts the set-up checklist reads.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { dejaCree } from '../../regles/ouverture/articles';
import { appeler, exiger } from './joignable';
import { argumentOrg, limiterA } from './portee';

export const ORGANISATION_NON_CREEE = "L'organisation n'a pas pu être créée.";

export async function creerOrganisation(nom: string): Promise<string> {
  const id = await exiger(hote().rpc('create_organization', { p_name: nom.trim() }));
  if (typeof id !== 'string' || id === '') throw new Error(ORGANISATION_NON_CREEE);
  return id;
}

/** `complete_onboarding` for an organisation, or for the personal space under the business name. */
export async function decrireCommerce(organisationId: string | null, nomCommerce: string, args: Record<string, unknown>): Promise<void> {
  const espace = organisationId ? { p_org: organisationId } : { p_business_name: nomCommerce.trim() };
  await exiger(hote().rpc('complete_onboarding', { ...espace, ...args }));
}

/** Creates one product; one the service already holds under that id counts as created. */
export async function creerProduit(espace: Espace, args: Record<string, unknown>): Promise<void> {
  const { error } = await appeler(hote().rpc('create_product_with_stock', { ...args, ...argumentOrg(espace) }));
  if (error && !dejaCree(error.message)) throw new Error(error.message);
}

export async function enregistrerZone(espace: Espace, z: { nom: string; code: string; ordre: number; parDefaut: boolean }): Promise<void> {
  await exiger(hote().rpc('save_prep_zone', { ...argumentOrg(espace), p_name: z.nom, p_code: z.code, p_sort_order: z.ordre, p_is_default: z.parDefaut }));
}

/** A cashier invitation with a fresh token; answers the token. */
export async function creerInvitation(organisationId: string, userId: string): Promise<string> {
  const jeton = crypto.randomUUID();
  await exiger(hote().from('organization_invitations').insert({ organization_id: organisationId, role: 'cashier', token: jeton, created_by: userId }));
  return jeton;
}

export async function compterInvitations(organisationId: string): Promise<number> {
  const { count, error } = await appeler(
    hote().from('organization_invitations').select('id', { count: 'exact', head: true }).eq('organization_id', organisationId),
  ) as { count?: number | null; error: { message: string } | null };
  if (error) throw new Error(error.message);
  return count ?? 0;
}

export async function compterProduitsActifs(espace: Espace): Promise<number> {
  const { count, error } = await appeler(
    limiterA(hote().from('products').select('id', { count: 'exact', head: true }), espace).eq('is_active', true),
  ) as { count?: number | null; error: { message: string } | null };
  if (error) throw new Error(error.message);
  return count ?? 0;
}
