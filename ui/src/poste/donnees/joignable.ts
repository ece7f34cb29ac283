// Every call to the hosted service goes through here: the one rule that tells an unreachable service
// from a refusal, and the one place that keeps `serviceJoignable` up to date. While the service is
// known to be away, a call is not even handed to the client (whose session refresh would make it
// wait for half a minute) unless a health probe, at most every 5 s, finds the service back; the
// till then works from its snapshots at once. The client's own retries are used only when the
// service answered the last call.

import { isAuthRetryableFetchError } from '@supabase/supabase-js';
import { classerEchecAppel, MESSAGE_DELAI } from '../../regles/synchro/synchro';
import { serviceJoignable } from '../racine/reseau';
import { configuration } from '../hote/config';

export interface ErreurHote {
  message: string;
  code?: string | null;
  status?: number | null;
}

export interface ReponseHote<T> {
  data: T | null;
  error: ErreurHote | null;
  status?: number;
  /** The call threw: no answer at all. */
  exception?: true;
}

/** A query builder of the hosted client (tables and functions alike). */
export interface Requete<T> extends PromiseLike<ReponseHote<T>> {
  retry?(actif: boolean): Requete<T>;
}

/** What a call that got no answer says: the engine's own text ("Load failed", "Failed to fetch") tells a cashier nothing. */
export const MESSAGE_INJOIGNABLE = 'Service injoignable';

function messageSansReponse(e: unknown): string {
  const nom = e instanceof Error ? e.name : '';
  return nom === 'TimeoutError' || nom === 'AbortError' ? MESSAGE_DELAI : MESSAGE_INJOIGNABLE;
}

export function messageDe(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'object' && e !== null && 'message' in e) return String((e as { message: unknown }).message);
  return String(e);
}

/**
 * The service did not answer at all: the queue's classification of a failed call
 * (`classerEchecAppel`), which every hosted call shares, or the sign-in client's own "no answer".
 */
export function injoignable(echec: { exception: unknown } | { erreur: ErreurHote & { status?: number | null } }): boolean {
  if ('exception' in echec) return true;
  if (isAuthRetryableFetchError(echec.erreur)) return true;
  return classerEchecAppel({ erreur: echec.erreur }).issue === 'reseau';
}

export const INTERVALLE_SONDE_APPEL_MS = 5000;

const service = {
  // Whether the service answered the last call (retries are worth their wait only then).
  repondu: false,
  // The last failure's text, given to calls not made while the service is away.
  message: '',
  // When it was last found away, and the probe in flight.
  absentDepuis: 0,
  sonde: null as Promise<boolean> | null,
};

/**
 * Records what the session question, a sale or a replay said of the service. Said of a service
 * already known away it puts the next probe off no further: a caller retrying more often than the
 * probe interval, its calls not even made, would otherwise never see the service come back.
 */
export function noter(joignable: boolean, message = ''): void {
  if (!joignable && (serviceJoignable.value || service.absentDepuis === 0)) service.absentDepuis = Date.now();
  enregistrer(joignable, message);
}

/** A call made, or a probe, found the service away: the next probe waits its interval from now. */
function constaterAbsence(message = ''): void {
  service.absentDepuis = Date.now();
  enregistrer(false, message);
}

function enregistrer(joignable: boolean, message: string): void {
  service.repondu = joignable;
  if (!joignable && message) service.message = message;
  serviceJoignable.value = joignable;
}

/** Whether a call is worth making: the service answered last, or a probe finds it back. */
async function aTenter(): Promise<boolean> {
  if (serviceJoignable.value) return true;
  if (Date.now() - service.absentDepuis < INTERVALLE_SONDE_APPEL_MS) return false;
  service.sonde ??= sonder().finally(() => (service.sonde = null));
  return service.sonde;
}

/** The service's health probe: reachable when it answers a success within 5 s. */
export async function sonder(): Promise<boolean> {
  let ok = false;
  try {
    const r = await fetch(`${configuration.serviceUrl}/auth/v1/health`, {
      headers: { apikey: configuration.serviceCle },
      signal: AbortSignal.timeout(5000),
    });
    ok = r.ok;
  } catch (e) {
    ok = false;
    service.message = messageSansReponse(e);
  }
  if (ok) enregistrer(true, '');
  else constaterAbsence();
  return ok;
}

/**
 * Runs one hosted call and records what it says of the service's reachability. Resolves with the
 * answer; an exception (no answer) becomes an answer with status 0 and the error's text.
 */
export async function appeler<T>(requete: Requete<T>): Promise<ReponseHote<T>> {
  if (!(await aTenter())) {
    return { data: null, error: { message: service.message || MESSAGE_INJOIGNABLE, status: 0 }, status: 0, exception: true };
  }
  const r = !service.repondu && requete.retry ? requete.retry(false) : requete;
  let reponse: ReponseHote<T>;
  try {
    reponse = await r;
  } catch (e) {
    const message = messageSansReponse(e);
    constaterAbsence(message);
    return { data: null, error: { message, status: 0 }, status: 0, exception: true };
  }
  const status = reponse.status ?? reponse.error?.status ?? null;
  const absent = !!reponse.error && injoignable({ erreur: { ...reponse.error, status } });
  if (absent && reponse.error) {
    // No answer from the service itself: the client's own wrap ("TypeError: Load failed") or a
    // gateway's page ("Service Unavailable") says nothing a cashier can use.
    const delai = status === 504 || /^(AbortError|TimeoutError)\b/.test(reponse.error.message);
    reponse = { ...reponse, error: { ...reponse.error, message: delai ? MESSAGE_DELAI : MESSAGE_INJOIGNABLE } };
  }
  if (absent) constaterAbsence(reponse.error?.message);
  else enregistrer(true, '');
  return reponse;
}

/** Like `appeler`, but a failure rejects with the service's message. */
export async function exiger<T>(requete: Requete<T>): Promise<T | null> {
  const { data, error } = await appeler(requete);
  if (error) throw new Error(error.message);
  return data;
}
