// The user's workspaces: organisations of `organization_members` in membership order, then the
// personal space; kept as snapshot "espaces" for a start without the network.

import { hote } from '../hote/client';
import { espacesDepuisAdhesions, espacesDepuisInstantane, type Espace } from '../racine/espace';
import { appeler } from './joignable';
import { enregistrerInstantane, lireInstantane } from './instantanes';

/** Keeps the list for a start without the network (a workspace made since the last read). */
export function garderEspaces(userId: string, liste: Espace[]): void {
  enregistrerInstantane(userId, 'espaces', liste);
}

/** The list, from the service or else its snapshot; rejects with the service's message. */
export async function lireEspaces(userId: string): Promise<Espace[]> {
  const { data, error } = await appeler(
    hote().from('organization_members').select('organization_id, role, organization:organizations(name)').eq('user_id', userId).order('created_at'),
  );
  if (!error) {
    const liste = espacesDepuisAdhesions(userId, data ?? []);
    garderEspaces(userId, liste);
    return liste;
  }
  const liste = espacesDepuisInstantane(await lireInstantane(userId, 'espaces'));
  if (liste.length > 0) return liste;
  throw new Error(error.message);
}
