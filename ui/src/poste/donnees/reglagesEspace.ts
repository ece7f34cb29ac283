// The workspace settings and the business name, read together when the till opens.

import { hote } from '../hote/client';
import type { Espace } from '../racine/espace';
import { lireReglagesEspace, nomCommerce, type ReglagesEspace } from '../../regles/espace/reglages';
import { appeler } from './joignable';
import { limiterA } from './portee';

/** The settings, and whether they were read from the service (a failure gives the defaults). */
export async function lireReglages(espace: Espace): Promise<{ reglages: ReglagesEspace; lus: boolean }> {
  const { data, error } = await appeler(limiterA(hote().from('workspace_settings').select('*'), espace, true).maybeSingle());
  return { reglages: lireReglagesEspace(error ? null : data), lus: !error };
}

/** The business name for tickets and the display; null when it could not be read. */
export async function lireNomCommerce(espace: Espace, userId: string, nomUtilisateur: string | null): Promise<string | null> {
  if (espace.kind === 'org') return nomCommerce(espace.nom);
  const { data, error } = await appeler(hote().from('business_profiles').select('business_name').eq('user_id', userId).maybeSingle());
  if (error) return null;
  return nomCommerce((data as { business_name?: string } | null)?.business_name, nomUtilisateur);
}
