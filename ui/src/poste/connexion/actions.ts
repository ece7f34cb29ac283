// The sign-in actions the screens call: password and Google. Both end in `apresConnexion` (the
// cashier is recorded on the station and any lock is lifted).

import type { SupabaseClient } from '@supabase/supabase-js';
import { dansCoquille, ecouterLiens, journal, ouvrir } from '../../pont/pont';
import { configuration, pageDuSite } from '../hote/config';
import { apresConnexion } from '../racine/demarrage';
import { ConnexionGoogle } from './google';
import { traduireErreurConnexion } from '../../regles/connexion/connexion';

let google: ConnexionGoogle | null = null;

export function connexionGoogle(): ConnexionGoogle {
  if (!google) throw new Error('connexion Google non initialisée');
  return google;
}

export function initialiserConnexion(client: SupabaseClient): void {
  google = new ConnexionGoogle({
    dansCoquille,
    prefixeAutorisation: `${configuration.serviceUrl}/auth/v1/authorize?`,
    async adresseAutorisation() {
      const { data, error } = await client.auth.signInWithOAuth({
        provider: 'google',
        options: { redirectTo: pageDuSite('/auth/poste'), skipBrowserRedirect: true, queryParams: { prompt: 'select_account' } },
      });
      return { url: data?.url ?? null, erreur: error ? error.message : null };
    },
    ouvrir,
    ecouterLiens,
    async echanger(code) {
      // The flow id is checked on arrival; this client keeps one verifier and needs only the code.
      const { error } = await client.auth.exchangeCodeForSession(code);
      return { erreur: error ? error.message : null };
    },
    apresConnexion,
    journal,
  });
  window.addEventListener('offline', () => google?.horsLigne());
}

/** Signs in with e-mail and password; answers the French error, or null on success. */
export async function connecterParMotDePasse(client: SupabaseClient, email: string, motDePasse: string): Promise<string | null> {
  try {
    const { error } = await client.auth.signInWithPassword({ email: email.trim(), password: motDePasse });
    if (error) return traduireErreurConnexion(error.message);
  } catch (e) {
    return traduireErreurConnexion(e instanceof Error ? e.message : String(e));
  }
  await apresConnexion();
  return null;
}
