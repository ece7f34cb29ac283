// The hosted service's authentication as the till uses it: the session at start-up and the sign-in
// and sign-out events, sign-in by password or through Google, sign-out, and the pause of the
// token refresh while the cashier changes. Errors come back as the service's own text; the screens
// translate them.

import { isAuthRetryableFetchError, type Session } from '@supabase/supabase-js';
import { hote } from '../hote/client';
import { CLE_SESSION, stockageSession } from '../hote/coffre';

/** The client's session, or `injoignable` when the service cannot be reached to confirm it. */
export type LectureSession = { session: Session | null } | { injoignable: true };

export async function lireSessionDuService(): Promise<LectureSession> {
  try {
    const { data, error } = await hote().auth.getSession();
    if (!error) return { session: data.session };
    return isAuthRetryableFetchError(error) ? { injoignable: true } : { session: null };
  } catch (e) {
    return isAuthRetryableFetchError(e) ? { injoignable: true } : { session: null };
  }
}

/** The session the client holds now (after a sign-in), without asking anything else. */
export async function sessionCourante(): Promise<Session | null> {
  const { data } = await hote().auth.getSession();
  return data.session;
}

export type EvenementConnexion = 'SIGNED_IN' | 'SIGNED_OUT';

/** Calls `rappel` on every sign-in and sign-out the client reports, for the life of the page. */
export function suivreConnexions(rappel: (evenement: EvenementConnexion, session: Session | null) => void): void {
  hote().auth.onAuthStateChange((evenement, session) => {
    if (evenement === 'SIGNED_IN' || evenement === 'SIGNED_OUT') rappel(evenement, session);
  });
}

/** Signs in; answers the service's error text, or null once the session exists. Throws when the call itself fails. */
export async function connecterAvecMotDePasse(email: string, motDePasse: string): Promise<string | null> {
  const { error } = await hote().auth.signInWithPassword({ email: email.trim(), password: motDePasse });
  return error ? error.message : null;
}

/** The Google authorisation address, to open in the system browser; the return comes as a link to `retour`. */
export async function adresseConnexionGoogle(retour: string): Promise<{ url: string | null; erreur: string | null }> {
  const { data, error } = await hote().auth.signInWithOAuth({
    provider: 'google',
    options: { redirectTo: retour, skipBrowserRedirect: true, queryParams: { prompt: 'select_account' } },
  });
  return { url: data?.url ?? null, erreur: error ? error.message : null };
}

/** Exchanges the code of the Google return for a session. */
export async function echangerCodeGoogle(code: string): Promise<{ erreur: string | null }> {
  // The flow id is checked on arrival; this client keeps one verifier and needs only the code.
  const { error } = await hote().auth.exchangeCodeForSession(code);
  return { erreur: error ? error.message : null };
}

/**
 * Signs out of the service. The client keeps its session when the service cannot be told
 * (offline): the stored session is then removed here, so nothing of it is left either way.
 */
export async function deconnecterDuService(): Promise<void> {
  let refus: unknown = null;
  try {
    refus = (await hote().auth.signOut()).error;
  } catch (e) {
    refus = e;
  }
  if (refus) {
    hote().auth.stopAutoRefresh();
    await stockageSession().removeItem(CLE_SESSION).catch(() => {});
  }
}

/** Stops the token refresh, so that none races a swap of the stored session (cashier switch). */
export function arreterRafraichissement(): void {
  hote().auth.stopAutoRefresh();
}
