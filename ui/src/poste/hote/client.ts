// The one client of the hosted service, with the till's session options, and the scoping convention
// every workspace read follows.

import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { configuration, type Configuration } from './config';
import { CLE_SESSION, stockageSession } from './coffre';
import type { Espace } from '../espaces/espace';

export const CONFIGURATION_INCOMPLETE =
  "createSupabaseClient: supabaseUrl et supabaseKey sont requis (vérifier les variables d'environnement).";

export function creerClient(config: Configuration = configuration): SupabaseClient {
  if (!config.serviceUrl || !config.serviceCle) throw new Error(CONFIGURATION_INCOMPLETE);
  return createClient(config.serviceUrl, config.serviceCle, {
    auth: {
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
      flowType: 'pkce',
      storageKey: CLE_SESSION,
      storage: stockageSession(),
    },
  });
}

let unique: SupabaseClient | null = null;

export function hote(): SupabaseClient {
  unique ??= creerClient();
  return unique;
}

/** The minimal filter builder the scoping needs; PostgREST builders satisfy it. */
interface Filtrable<T> {
  eq(colonne: string, valeur: unknown): T;
  is(colonne: string, valeur: null): T;
}

/**
 * Filters a read of workspace data on the current space. Settings tables that exist both per
 * organisation and per user pass `reglages` so that an organisation's row is the one without a user.
 */
export function limiterA<T extends Filtrable<T>>(requete: T, espace: Espace, reglages = false): T {
  if (espace.kind === 'org') {
    const q = requete.eq('organization_id', espace.organizationId);
    return reglages ? q.is('user_id', null) : q;
  }
  return requete.eq('user_id', espace.userId).is('organization_id', null);
}

/** The `p_org` argument of a function: present for an organisation, omitted for the personal space. */
export function argumentOrg(espace: Espace): { p_org?: string } {
  return espace.kind === 'org' ? { p_org: espace.organizationId } : {};
}
