// The one client of the hosted service, with the till's session options.

import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { configuration, type Configuration } from './config';
import { CLE_SESSION, stockageSession } from './coffre';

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

/** The page's one client of the hosted service; only `donnees/` calls it. */
export function hote(): SupabaseClient {
  unique ??= creerClient();
  return unique;
}

/** Tests put a stand-in client in place of the real one. */
export function definirHote(client: SupabaseClient): void {
  unique = client;
}
